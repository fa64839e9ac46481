#pragma once

#include <dxgi.h>

#include "common/comobject.h"
#include "common/privatedata.h"

// What every DXGI object of the platform shares: counted references and no
// private data (those calls answer E_NOTIMPL). Each class gives its parent.
template <typename Interface>
class DxgiObject : public NoPrivateData<ComObject<Interface>> {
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
