#pragma once

#include <windows.h>

// The private-data calls, which the platform does not do (E_NOTIMPL): every
// COM class takes them from here. A class whose calls a debug device
// reports says so in PrivateDataNotDone.
template <typename Base>
class NoPrivateData : public Base {
public:
  using Base::Base;

  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override {
    return PrivateDataNotDone("GetPrivateData");
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override {
    return PrivateDataNotDone("SetPrivateData");
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
    return PrivateDataNotDone("SetPrivateDataInterface");
  }

protected:
  virtual HRESULT PrivateDataNotDone(const char* /*method*/) { return E_NOTIMPL; }
};
