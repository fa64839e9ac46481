/*
 * Declares the factory, the root of the DXGI objects: adapters lead back to it through GetParent.
 */
#pragma once

#include "dxgiobject.h"

// The DXGI factory: lists the Vulkan physical devices as adapters and makes
// swap chains for windows.
class DxgiFactory : public DxgiObject<IDXGIFactory> {
public:
  DxgiFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return QueryObject(riid, object);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override {
    // The factory has no parent, so a valid out pointer gets null and E_NOINTERFACE.
    return Parent(nullptr, riid, parent);
  }

  HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter** adapterOut) override;
  HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) override;
  HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) override;
  HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                            IDXGISwapChain** swapChain) override;
  HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE, IDXGIAdapter** adapter) override {
    // Cleared even though the call is refused, so a caller that ignores the result does not use a
    // stale pointer.
    if (adapter != nullptr) *adapter = nullptr;
    return E_NOTIMPL;
  }

private:
  ~DxgiFactory() override = default;

  // Only remembered for GetWindowAssociation; no reference or ownership goes with it.
  HWND associated = nullptr;
};
