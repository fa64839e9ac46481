#pragma once

#include <windows.h>

#include "privatedatastore.h"

// The private-data calls, for every COM class of the platform that has
// them (the device, its context and each object it makes): one store per
// object.
template <typename Base>
class PrivateData : public Base {
public:
  using Base::Base;

  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* data) override {
    return privateData.Get(guid, size, data);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* data) override {
    return privateData.Set(guid, size, data);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* object) override {
    return privateData.SetInterface(guid, object);
  }

protected:
  ~PrivateData() = default;

private:
  PrivateDataStore privateData;
};

// The same calls for the DXGI objects, which keep no private data
// (E_NOTIMPL). A class whose calls a debug device reports says so in
// PrivateDataNotDone.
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
