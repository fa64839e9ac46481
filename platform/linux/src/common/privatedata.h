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
