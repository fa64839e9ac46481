/*
 * Gives a Direct3D device its DXGI face and finds the adapter it runs on. Identity and reference
 * counting go straight to the owning device, so this part has no lifetime of its own. The adapter
 * is either given at the start or looked up at the first request, then kept until destruction.
 */
#include "dxgidevice.h"

#include <cstring>
#include <vector>

#include "../d3d11/d3d11device.h"
#include "../vulkan/gpudevice.h"
#include "dxgiadapter.h"
#include "dxgifactory.h"

DxgiDevice::DxgiDevice(D3D11Device& owner, DxgiAdapter* adapter) : owner(owner), adapter(adapter) {
  if (adapter != nullptr) {
    adapter->AddRef();
  }
}

DxgiDevice::~DxgiDevice() {
  if (adapter != nullptr) {
    adapter->Release();
  }
}

HRESULT STDMETHODCALLTYPE DxgiDevice::QueryInterface(REFIID riid, void** object) {
  return owner.QueryInterface(riid, object);
}

ULONG STDMETHODCALLTYPE DxgiDevice::AddRef() { return owner.AddRef(); }

ULONG STDMETHODCALLTYPE DxgiDevice::Release() { return owner.Release(); }

HRESULT STDMETHODCALLTYPE DxgiDevice::GetParent(REFIID riid, void** parent) {
  if (parent == nullptr) {
    return E_INVALIDARG;
  }
  *parent = nullptr;
  IDXGIAdapter* found = nullptr;
  HRESULT hr = GetAdapter(&found);
  if (FAILED(hr)) return hr;
  // QueryInterface takes the caller's reference; the one from GetAdapter is dropped whether or not
  // it succeeds.
  hr = found->QueryInterface(riid, parent);
  found->Release();
  return hr;
}

HRESULT STDMETHODCALLTYPE DxgiDevice::GetAdapter(IDXGIAdapter** result) {
  if (result == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  *result = nullptr;
  if (adapter == nullptr) {
    // Made without an adapter: the one of its physical device, from a
    // factory of its own (as Direct3D makes one for such a device).
    std::vector<GpuAdapterInfo> adapters;
    if (GpuDevice::Adapters(&adapters) != VK_SUCCESS) {
      return DXGI_ERROR_NOT_FOUND;
    }
    for (UINT i = 0; i < adapters.size() && adapter == nullptr; ++i) {
      // The UUID ties the Vulkan device in use to its place in the list, which becomes the
      // adapter's index.
      if (std::memcmp(adapters[i].uuid, owner.Gpu().Uuid(), VK_UUID_SIZE) == 0) {
        DxgiFactory* factory = new DxgiFactory();
        adapter = new DxgiAdapter(factory, i, adapters[i]);
        // The adapter has taken its own reference to the factory, so it alone now keeps it alive.
        factory->Release();
      }
    }
    if (adapter == nullptr) {
      return DXGI_ERROR_NOT_FOUND;
    }
  }
  // This reference is the caller's; the device keeps its own for later calls.
  adapter->AddRef();
  *result = adapter;
  return S_OK;
}
