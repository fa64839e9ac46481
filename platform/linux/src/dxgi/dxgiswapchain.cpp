#include "dxgiswapchain.h"

#include <cstring>
#include <utility>

#include "common/comref.h"
#include "common/debugreport.h"
#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "common/platformnew.h"
#include "vulkan/gpuresult.h"
#include "window/nativewindow.h"
#include "displaymodes.h"
#include "headlesspresenter.h"
#include "presentoptions.h"
#include "presentrecord.h"
#include "vulkanpresenter.h"

namespace {

const UINT MaxSyncInterval = 4;

bool Srgb(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

// DXGI_ERROR_INVALID_CALL (or E_NOTIMPL) with the rule desc breaks in
// *rule.
HRESULT Validate(const DXGI_SWAP_CHAIN_DESC& desc, const char** rule) {
  if (desc.BufferCount < 1 || desc.BufferCount > DXGI_MAX_SWAP_CHAIN_BUFFERS) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL, "BufferCount is 0 or more than 16");
  }
  if (desc.SampleDesc.Count == 0 || (desc.SampleDesc.Count == 1 && desc.SampleDesc.Quality != 0)) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL, "SampleDesc is no sample pattern");
  }
  if (!DisplayModes::SwapChainFormat(desc.BufferDesc.Format)) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL,
                               "BufferDesc.Format is not a swap chain format");
  }
  if (!(desc.BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT)) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL,
                               "BufferUsage lacks DXGI_USAGE_RENDER_TARGET_OUTPUT");
  }
  switch (desc.SwapEffect) {
    case DXGI_SWAP_EFFECT_DISCARD:
    case DXGI_SWAP_EFFECT_SEQUENTIAL:
      break;
    case DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL:
    case DXGI_SWAP_EFFECT_FLIP_DISCARD:
      if (desc.BufferCount < 2 || desc.SampleDesc.Count != 1) {
        return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL,
                                   "a flip model swap chain has one buffer or is multisampled");
      }
      break;
    default:
      return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL,
                                 "SwapEffect is not a DXGI_SWAP_EFFECT");
  }
  if (desc.BufferDesc.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      desc.BufferDesc.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL,
                               "BufferDesc.Width or Height is more than 16384");
  }
  // Valid in DXGI, but beyond what this platform does.
  if (desc.SampleDesc.Count != 1) {
    return DebugReport::Broken(rule, E_NOTIMPL, "multisampled swap chains are not done here");
  }
  return S_OK;
}

// Whether device is a debug device of this platform.
bool DebugDevice(IUnknown* device) {
  ISwapChainDevice* found = nullptr;
  if (device == nullptr || FAILED(device->QueryInterface(__uuidof(ISwapChainDevice),
                                                         reinterpret_cast<void**>(&found)))) {
    return false;
  }
  const bool debug = found->Debug();
  found->Release();
  return debug;
}

}  // namespace

HRESULT DxgiSwapChain::Create(IDXGIFactory* factory, IUnknown* deviceUnknown,
                              const DXGI_SWAP_CHAIN_DESC* asked, IDXGISwapChain** result) {
  const char* const call = "IDXGIFactory::CreateSwapChain";
  if (deviceUnknown == nullptr || asked == nullptr || result == nullptr) {
    DebugReport::Refused(DebugDevice(deviceUnknown), call,
                         deviceUnknown == nullptr ? "pDevice is null"
                         : asked == nullptr       ? "pDesc is null"
                                                  : "ppSwapChain is null");
    return DXGI_ERROR_INVALID_CALL;
  }
  *result = nullptr;
  // Only a device of this platform can be presented for (and only it can
  // say it is a debug one).
  ISwapChainDevice* found = nullptr;
  if (FAILED(deviceUnknown->QueryInterface(__uuidof(ISwapChainDevice),
                                           reinterpret_cast<void**>(&found)))) {
    return DXGI_ERROR_INVALID_CALL;
  }
  ComRef<ISwapChainDevice> device(found);
  const bool debug = device->Debug();

  DXGI_SWAP_CHAIN_DESC desc = *asked;
  UINT clientWidth = 0, clientHeight = 0;
  if (desc.OutputWindow == nullptr ||
      !NativeWindow::ClientSize(desc.OutputWindow, clientWidth, clientHeight)) {
    DebugReport::Refused(debug, call, "OutputWindow is no window");
    return DXGI_ERROR_INVALID_CALL;
  }
  const char* rule = nullptr;
  HRESULT hr = Validate(desc, &rule);
  if (FAILED(hr)) {
    DebugReport::Refused(debug, call, rule);
    return hr;
  }
  // A size of 0 takes the window's client size, at least one pixel.
  if (desc.BufferDesc.Width == 0) desc.BufferDesc.Width = clientWidth > 0 ? clientWidth : 1;
  if (desc.BufferDesc.Height == 0) desc.BufferDesc.Height = clientHeight > 0 ? clientHeight : 1;

  ComRef<DxgiSwapChain> made(new (OrNull) DxgiSwapChain(factory, device.Get(), desc));
  if (!made) {
    DebugReport::Refused(debug, call, "out of memory");
    return E_OUTOFMEMORY;
  }
  D3D11_TEXTURE2D_DESC textureDesc{};
  textureDesc.Width = desc.BufferDesc.Width;
  textureDesc.Height = desc.BufferDesc.Height;
  textureDesc.MipLevels = 1;
  textureDesc.ArraySize = 1;
  textureDesc.Format = desc.BufferDesc.Format;
  textureDesc.SampleDesc = {1, 0};
  textureDesc.Usage = D3D11_USAGE_DEFAULT;
  textureDesc.BindFlags = D3D11_BIND_RENDER_TARGET;
  // Not through the device's CreateTexture2D: a fault aimed at the
  // program's own textures must not hit the back buffer.
  std::shared_ptr<GpuImage> image;
  hr = device->CreateSwapChainImage(textureDesc, &made->backBuffer, &image);
  if (SUCCEEDED(hr)) {
    hr = made->MakePresenter(std::move(image));
  }
  if (FAILED(hr)) {
    DebugReport::Refused(debug, call,
                         hr == E_OUTOFMEMORY
                             ? "out of memory"
                             : "the back buffer or the presenter of the window could not be made");
    return hr;
  }
  if (made->window != nullptr) {
    DxgiSwapChain* watcher = made.Get();
    NativeWindow::Watch(desc.OutputWindow, watcher, [watcher]() { watcher->WindowDestroying(); });
  }
  if (!desc.Windowed) {
    made->SetFullscreenState(TRUE, nullptr);
  }
  *result = made.Detach();
  return S_OK;
}

HRESULT DxgiSwapChain::MakePresenter(std::shared_ptr<GpuImage> image) {
  window = NativeWindow::FromHandle(desc.OutputWindow);
  if (window != nullptr) {
    std::unique_ptr<VulkanPresenter> shown;
    HRESULT hr = FromVulkan(VulkanPresenter::Create(*device, window, std::move(image),
                                                    Srgb(desc.BufferDesc.Format), &shown));
    presenter = std::move(shown);
    return hr;
  }
  std::unique_ptr<HeadlessPresenter> kept(new (OrNull)
                                              HeadlessPresenter(*device, *backBuffer, desc));
  if (kept == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = kept->Prepare();
  presenter = std::move(kept);
  return hr;
}

DxgiSwapChain::DxgiSwapChain(IDXGIFactory* factory, ISwapChainDevice* device,
                             const DXGI_SWAP_CHAIN_DESC& desc)
    : factory(factory), device(device), desc(desc) {
  factory->AddRef();
  device->AddRef();
}

DxgiSwapChain::~DxgiSwapChain() {
  NativeWindow::Unwatch(this);
  PresentRecord::Forget(desc.OutputWindow);
  if (fullscreen && window != nullptr) {
    SDL_SetWindowFullscreen(window, 0);
  }
  // The surface goes before the device it was made with.
  presenter.reset();
  if (backBuffer != nullptr) backBuffer->Release();
  device->Release();
  factory->Release();
}

void DxgiSwapChain::WindowDestroying() {
  presenter.reset();
  window = nullptr;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::QueryInterface(REFIID riid, void** object) {
  return QueryObject<IDXGIDeviceSubObject>(riid, object);
}

HRESULT DxgiSwapChain::Refuse(const char* call, HRESULT hr, const char* rule) const {
  DebugReport::Refused(device->Debug(), call, rule);
  return hr;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetDevice(REFIID riid, void** result) {
  if (result == nullptr) {
    return Refuse("IDXGISwapChain::GetDevice", E_INVALIDARG, "ppDevice is null");
  }
  return device->QueryInterface(riid, result);
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface) {
  if (surface != nullptr) *surface = nullptr;
  const char* const call = "IDXGISwapChain::GetBuffer";
  HRESULT hr = FaultPoints::Check(call);
  if (FAILED(hr)) return hr;
  if (surface == nullptr) {
    return Refuse(call, E_INVALIDARG, "ppSurface is null");
  }
  // One buffer is drawn to, whatever the count: with DISCARD that is all
  // DXGI lets a program reach, and the others are never drawn to here.
  if (buffer != 0) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "Buffer is not 0, the one buffer drawn to");
  }
  return backBuffer->QueryInterface(riid, surface);
}

[[gnu::hot]] HRESULT STDMETHODCALLTYPE DxgiSwapChain::Present(UINT syncInterval, UINT flags) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] { return Show(syncInterval, flags); });
}

[[gnu::hot]] HRESULT DxgiSwapChain::Show(UINT syncInterval, UINT flags) {
  const char* const call = "IDXGISwapChain::Present";
  if (syncInterval > MaxSyncInterval) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "SyncInterval is more than 4");
  }
  UINT clientWidth = 0, clientHeight = 0;
  const bool live = NativeWindow::ClientSize(desc.OutputWindow, clientWidth, clientHeight);
  const bool visible = live && clientWidth > 0 && clientHeight > 0;
  if (flags & DXGI_PRESENT_TEST) {
    return visible ? S_OK : DXGI_STATUS_OCCLUDED;
  }
  ++presents;
  PresentRecord::Presented();
  NativeWindow::FrameShown();
  const UINT pacedInterval = PresentOptions::Pacing() ? syncInterval : 0;
  pacer.Pace(pacedInterval, pacedInterval > 0 ? DisplayModes::RefreshHz(window) : 0.0);
  if (!visible || presenter == nullptr) {
    // Minimised, or the window is gone: nothing to show it in.
    device->Submit(nullptr);
    return DXGI_STATUS_OCCLUDED;
  }
  bool shown = false;
  HRESULT hr = presenter->Present(syncInterval, &shown);
  if (FAILED(hr)) {
    return Refuse(call, hr, hr == E_OUTOFMEMORY ? "out of memory" : "the frame could not be shown");
  }
  return shown ? S_OK : DXGI_STATUS_OCCLUDED;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::SetFullscreenState(BOOL wanted, IDXGIOutput*) {
  const bool full = wanted != FALSE;
  if (full == fullscreen) {
    return S_OK;
  }
  // The desktop's own mode: no mode switch, as a borderless window.
  if (window != nullptr &&
      SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return Refuse("IDXGISwapChain::SetFullscreenState", DXGI_ERROR_NOT_CURRENTLY_AVAILABLE,
                  "the window system refused the change");
  }
  fullscreen = full;
  desc.Windowed = full ? FALSE : TRUE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetFullscreenState(BOOL* full, IDXGIOutput** target) {
  if (full != nullptr) *full = fullscreen ? TRUE : FALSE;
  if (target != nullptr) *target = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* result) {
  if (result == nullptr) {
    return Refuse("IDXGISwapChain::GetDesc", E_INVALIDARG, "pDesc is null");
  }
  *result = desc;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetLastPresentCount(UINT* count) {
  if (count == nullptr) {
    return Refuse("IDXGISwapChain::GetLastPresentCount", E_INVALIDARG, "pLastPresentCount is null");
  }
  *count = presents;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::ResizeBuffers(UINT, UINT, UINT, DXGI_FORMAT, UINT) {
  return Refuse("IDXGISwapChain::ResizeBuffers", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::ResizeTarget(const DXGI_MODE_DESC*) {
  return Refuse("IDXGISwapChain::ResizeTarget", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetContainingOutput(IDXGIOutput** output) {
  if (output != nullptr) *output = nullptr;
  return Refuse("IDXGISwapChain::GetContainingOutput", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetFrameStatistics(DXGI_FRAME_STATISTICS*) {
  return Refuse("IDXGISwapChain::GetFrameStatistics", E_NOTIMPL, "not done here");
}
