/*
 * Makes factories and carries out their calls. Adapters are listed anew for each enumeration and a
 * fresh object is made for the index asked for, while swap chains are left to
 * DxgiSwapChain::Create, which gets this factory as their parent. Several calls pass a fault point
 * first, so a set fault can fail them before any real work.
 */
#include "dxgifactory.h"

#include <vector>

#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "common/platformnew.h"
#include "vulkan/gpudevice.h"
#include "window/nativewindow.h"
#include "dxgiadapter.h"
#include "dxgiswapchain.h"
#include "presentrecord.h"

HRESULT WINAPI CreateDXGIFactory(REFIID riid, void** factory) {
  if (factory == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  *factory = nullptr;
  HRESULT hr = FaultPoints::Check("CreateDXGIFactory");
  if (FAILED(hr)) return hr;
  DxgiFactory* made = new (OrNull) DxgiFactory();
  if (made == nullptr) return E_OUTOFMEMORY;
  hr = made->QueryInterface(riid, factory);
  // Drops the reference from creation: the caller's own keeps the factory, or, if riid was
  // refused, the factory goes here.
  made->Release();
  return hr;
}

HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** factory) {
  // Shares the fault point too, so a fault set for CreateDXGIFactory also fails this call.
  return CreateDXGIFactory(riid, factory);
}

HRESULT STDMETHODCALLTYPE DxgiFactory::EnumAdapters1(UINT index, IDXGIAdapter1** adapter) {
  if (adapter == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  // Stays null when EnumAdapters fails, and the cast keeps null as null, so the caller never gets
  // a stray pointer.
  IDXGIAdapter* plain = nullptr;
  HRESULT hr = EnumAdapters(index, &plain);
  // The platform's adapters are all DXGI 1.1 adapters.
  *adapter = static_cast<DxgiAdapter*>(plain);
  return hr;
}

HRESULT STDMETHODCALLTYPE DxgiFactory::EnumAdapters(UINT index, IDXGIAdapter** adapter) {
  if (adapter == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  *adapter = nullptr;
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    HRESULT hr = FaultPoints::Check("IDXGIFactory::EnumAdapters");
    if (FAILED(hr)) return hr;
    std::vector<GpuAdapterInfo> adapters;
    // With two adapters, indexes 0 and 1 succeed and 2 ends the program's loop with
    // DXGI_ERROR_NOT_FOUND. A failed Vulkan listing gives the same answer.
    if (GpuDevice::Adapters(&adapters) != VK_SUCCESS || index >= adapters.size()) {
      return DXGI_ERROR_NOT_FOUND;
    }
    *adapter = new (OrNull) DxgiAdapter(this, index, adapters[index]);
    return *adapter != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT STDMETHODCALLTYPE DxgiFactory::MakeWindowAssociation(HWND window, UINT flags) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    // Recorded as asked, before anything can refuse it.
    PresentRecord::AssociationAsked(window, flags);
    if ((flags & ~UINT(DXGI_MWA_VALID)) != 0) {
      return DXGI_ERROR_INVALID_CALL;
    }
    UINT width = 0, height = 0;
    // A null window skips this check and clears the association. A refused call leaves the earlier
    // one in place.
    if (window != nullptr && !NativeWindow::ClientSize(window, width, height)) {
      return DXGI_ERROR_INVALID_CALL;
    }
    // The window layer never changes windows behind the program's back
    // (no Alt+Enter, no Print Screen), so there is nothing to turn off.
    associated = window;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DxgiFactory::GetWindowAssociation(HWND* window) {
  if (window == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  *window = associated;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiFactory::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                       IDXGISwapChain** swapChain) {
  // Cleared here because a fault, or a null desc, returns before Create clears it.
  if (swapChain != nullptr) *swapChain = nullptr;
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    // Recorded as asked, before anything can refuse it.
    if (desc != nullptr) {
      PresentRecord::SwapChainAsked(*desc);
    }
    HRESULT hr = FaultPoints::Check("IDXGIFactory::CreateSwapChain");
    if (FAILED(hr)) return hr;
    return DxgiSwapChain::Create(this, device, desc, swapChain);
  });
}
