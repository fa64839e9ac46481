#pragma once

#include <d3d11.h>

#include "common/comobject.h"
#include "common/privatedata.h"

class DeviceServices;

// What every object a device makes shares: while the program holds it, it
// holds a reference to its device, as in Direct3D; bound to the context and
// released by the program it lives on without one (the device outlives its
// context's bindings). Its private data is its own (PrivateData).
template <typename Interface>
class DeviceChild : public PrivateData<ComObject<Interface>> {
public:
  explicit DeviceChild(DeviceServices* device);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return this->template QueryThis<ID3D11DeviceChild>(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** result) override;

  DeviceServices* Owner() const { return owner; }

protected:
  ~DeviceChild() override = default;

private:
  DeviceServices* owner;
};

#include "deviceservices.h"

template <typename Interface>
DeviceChild<Interface>::DeviceChild(DeviceServices* device) : owner(device) {
  owner->Device()->AddRef();
}

template <typename Interface>
ULONG STDMETHODCALLTYPE DeviceChild<Interface>::AddRef() {
  const ULONG count = this->TakeReference();
  if (count == 1) {
    owner->Device()->AddRef();
    this->AddRefPrivate();
  }
  return count;
}

template <typename Interface>
ULONG STDMETHODCALLTYPE DeviceChild<Interface>::Release() {
  DeviceServices* device = owner;
  const ULONG left = this->DropReference();
  if (left == 0) {
    // May delete this; the device goes last, as it may take the context and
    // its bindings with it.
    this->ReleasePrivate();
    device->Device()->Release();
  }
  return left;
}

template <typename Interface>
void STDMETHODCALLTYPE DeviceChild<Interface>::GetDevice(ID3D11Device** result) {
  if (result == nullptr) {
    return;
  }
  owner->Device()->AddRef();
  *result = owner->Device();
}
