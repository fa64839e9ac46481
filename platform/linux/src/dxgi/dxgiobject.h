#pragma once

#include <dxgi.h>

#include "common/comobject.h"

// What every DXGI object of the platform shares: counted references and no
// private data (those calls answer E_NOTIMPL). Each class gives its parent.
template <typename Interface>
class DxgiObject : public ComObject<Interface> {
public:
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }

protected:
  // QueryInterface for an object that is IUnknown, IDXGIObject, Interface
  // and the interfaces between those named in Bases.
  template <typename... Bases>
  HRESULT QueryObject(REFIID riid, void** object) {
    return this->template QueryThis<IDXGIObject, Bases...>(riid, object);
  }
  // Hands parent out as riid, as GetParent does.
  static HRESULT Parent(IUnknown* parent, REFIID riid, void** object) {
    if (object == nullptr) {
      return E_INVALIDARG;
    }
    *object = nullptr;
    return parent != nullptr ? parent->QueryInterface(riid, object) : E_NOINTERFACE;
  }
};
