#pragma once

#include "dxgiobject.h"

// The DXGI factory (DXGI 1.1's, which is also 1.0's): lists the Vulkan physical devices as adapters
// and makes swap chains for windows.
class DxgiFactory : public DxgiObject<IDXGIFactory1> {
public:
  DxgiFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return QueryObject<IDXGIFactory>(riid, object);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override {
    return Parent(nullptr, riid, parent);
  }

  HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter** adapterOut) override;
  HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT adapter, IDXGIAdapter1** adapterOut) override;
  // The physical devices are listed once per process: a factory stays
  // current.
  BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }
  HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) override;
  HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) override;
  HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                            IDXGISwapChain** swapChain) override;
  HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE, IDXGIAdapter** adapter) override {
    if (adapter != nullptr) *adapter = nullptr;
    return E_NOTIMPL;
  }

private:
  ~DxgiFactory() override = default;

  // Only remembered for GetWindowAssociation; no reference or ownership goes with it.
  HWND associated = nullptr;
};
