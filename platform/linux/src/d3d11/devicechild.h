#pragma once

#include <d3d11.h>

#include "../common/comobject.h"

class D3D11Device;

// What every object a device makes shares: it holds a reference to its
// device, as in Direct3D, and has no private data (those calls answer
// E_NOTIMPL).
template <typename Interface>
class DeviceChild : public ComObject<Interface> {
public:
  explicit DeviceChild(D3D11Device* device);

  void STDMETHODCALLTYPE GetDevice(ID3D11Device** result) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
    return E_NOTIMPL;
  }

  D3D11Device* Owner() const { return owner; }

protected:
  ~DeviceChild() override;

private:
  D3D11Device* owner;
};

#include "d3d11device.h"

template <typename Interface>
DeviceChild<Interface>::DeviceChild(D3D11Device* device) : owner(device) {
  owner->AddRef();
}

template <typename Interface>
DeviceChild<Interface>::~DeviceChild() {
  owner->Release();
}

template <typename Interface>
void STDMETHODCALLTYPE DeviceChild<Interface>::GetDevice(ID3D11Device** result) {
  if (result == nullptr) {
    return;
  }
  owner->AddRef();
  *result = owner;
}
