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

// The largest sync interval DXGI accepts; 0 asks for no wait.
const UINT MaxSyncInterval = 4;

// Tells the Vulkan presenter whether the back buffer holds sRGB-encoded colours.
bool Srgb(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

// DXGI_ERROR_INVALID_CALL (or E_NOTIMPL) with the rule desc breaks in
// *rule.
HRESULT Validate(const DXGI_SWAP_CHAIN_DESC& desc, const char** rule) {
  // Rules that DXGI itself sets come first and the platform's own limit last, so E_NOTIMPL means
  // the request was otherwise valid.
  if (desc.BufferCount < 1 || desc.BufferCount > DXGI_MAX_SWAP_CHAIN_BUFFERS) {
    return DebugReport::Broken(rule, DXGI_ERROR_INVALID_CALL, "BufferCount is 0 or more than 16");
  }
  // A count of 4 passes here: with DISCARD it ends as E_NOTIMPL below, with a flip effect as
  // DXGI_ERROR_INVALID_CALL.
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
  // Only the upper bound is checked, since 0 is allowed and is replaced by the client size in
  // Create.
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

// The back buffer of a mode: a render target of its size and format.
D3D11_TEXTURE2D_DESC BackBufferDesc(const DXGI_MODE_DESC& mode) {
  D3D11_TEXTURE2D_DESC textureDesc{};
  textureDesc.Width = mode.Width;
  textureDesc.Height = mode.Height;
  textureDesc.MipLevels = 1;
  textureDesc.ArraySize = 1;
  textureDesc.Format = mode.Format;
  textureDesc.SampleDesc = {1, 0};
  textureDesc.Usage = D3D11_USAGE_DEFAULT;
  textureDesc.BindFlags = D3D11_BIND_RENDER_TARGET;
  return textureDesc;
}

// Whether device is a debug device of this platform.
bool DebugDevice(IUnknown* device) {
  // Used when Create has bad arguments and holds no device interface yet; a null or foreign device
  // counts as not debug.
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
  const D3D11_TEXTURE2D_DESC textureDesc = BackBufferDesc(desc.BufferDesc);
  // Not through the device's CreateTexture2D: a fault aimed at the
  // program's own textures must not hit the back buffer.
  std::shared_ptr<GpuImage> image;
  hr = device->CreateSwapChainImage(textureDesc, &made->backBuffer, &image);
  if (SUCCEEDED(hr)) {
    made->backBufferImage = image;
    hr = made->MakePresenter(std::move(image));
    made->CountImageHolders();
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

void DxgiSwapChain::CountImageHolders() {
  // What the presenter's set-up keeps until it has run is no holder.
  device->Finish();
  imageHolders = backBufferImage.use_count();
}

// Chooses the presenter by whether the handle leads to an SDL window. The back buffer must exist
// already, since the headless presenter is built on it.
HRESULT DxgiSwapChain::MakePresenter(std::shared_ptr<GpuImage> image) {
  window = NativeWindow::FromHandle(desc.OutputWindow);
  if (window != nullptr) {
    std::unique_ptr<VulkanPresenter> shown;
    HRESULT hr = FromVulkan(VulkanPresenter::Create(*device, window, std::move(image),
                                                    Srgb(desc.BufferDesc.Format), &shown));
    // Stored before hr is looked at; on failure Create drops the whole swap chain, and the
    // presenter with it.
    presenter = std::move(shown);
    return hr;
  }
  std::unique_ptr<HeadlessPresenter> kept(new (OrNull)
                                              HeadlessPresenter(*device, *backBuffer, desc));
  if (kept == nullptr) return E_OUTOFMEMORY;
  // Construction and preparation are separate so that preparation can report failure as an
  // HRESULT.
  HRESULT hr = kept->Prepare();
  presenter = std::move(kept);
  return hr;
}

DxgiSwapChain::DxgiSwapChain(IDXGIFactory* factory, ISwapChainDevice* device,
                             const DXGI_SWAP_CHAIN_DESC& desc)
    : factory(factory), device(device), desc(desc) {
  // Both references are held for the swap chain's whole life, so device and factory outlast the
  // presenter and the buffer.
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
  backBufferImage.reset();
  if (backBuffer != nullptr) backBuffer->Release();
  device->Release();
  factory->Release();
}

// Called while the window is going away. The presenter is dropped at once because its surface
// belongs to that window, and the null pointer keeps later calls away from SDL.
void DxgiSwapChain::WindowDestroying() {
  presenter.reset();
  window = nullptr;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::QueryInterface(REFIID riid, void** object) {
  return QueryObject<IDXGIDeviceSubObject>(riid, object);
}

// Reports the broken rule and returns hr unchanged, so a caller can refuse in one return
// statement.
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
  // The same string names the fault point and the call in the debug report.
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
  // Adds a reference for the caller, who may ask for any interface the texture supports.
  return backBuffer->QueryInterface(riid, surface);
}

[[gnu::hot]] HRESULT STDMETHODCALLTYPE DxgiSwapChain::Present(UINT syncInterval, UINT flags) {
  // Keeps C++ exceptions from crossing the COM boundary; the work is in Show.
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
  // Asking for the present state succeeds without a call to the window system.
  if (full == fullscreen) {
    return S_OK;
  }
  // The desktop's own mode: no mode switch, as a borderless window.
  if (window != nullptr &&
      SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return Refuse("IDXGISwapChain::SetFullscreenState", DXGI_ERROR_NOT_CURRENTLY_AVAILABLE,
                  "the window system refused the change");
  }
  // Changed only after SDL has agreed, so a refusal leaves the old state. Without a window there
  // is nothing to ask, and just the state changes.
  fullscreen = full;
  // Kept in step with fullscreen, so that GetDesc and GetFullscreenState agree.
  desc.Windowed = full ? FALSE : TRUE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetFullscreenState(BOOL* full, IDXGIOutput** target) {
  // Either pointer may be null when the caller wants just the other answer.
  if (full != nullptr) *full = fullscreen ? TRUE : FALSE;
  // No output is remembered, as SetFullscreenState ignores the one it is given, so this is null in
  // fullscreen too.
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

HRESULT STDMETHODCALLTYPE DxgiSwapChain::ResizeBuffers(UINT count, UINT width, UINT height,
                                                       DXGI_FORMAT format, UINT flags) {
  return Guarded<HRESULT>(E_OUTOFMEMORY,
                          [&] { return Resize(count, width, height, format, flags); });
}

HRESULT DxgiSwapChain::Resize(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) {
  const char* const call = "IDXGISwapChain::ResizeBuffers";
  // The program may hold no reference to the back buffer but ours, and no
  // view of it: its views would see a buffer that is gone.
  backBuffer->AddRef();
  if (backBuffer->Release() > 1) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "the program still holds a back buffer");
  }
  const long holders = imageHolders + (presenter != nullptr ? presenter->ImageHolds() : 0);
  if (backBufferImage.use_count() > holders) {
    // A view released while the GPU may still use it lives until that work
    // has run.
    device->Finish();
    if (backBufferImage.use_count() > holders) {
      return Refuse(call, DXGI_ERROR_INVALID_CALL, "a view of a back buffer still exists");
    }
  }
  DXGI_SWAP_CHAIN_DESC next = desc;
  // 0 keeps the count and DXGI_FORMAT_UNKNOWN the format.
  if (count != 0) next.BufferCount = count;
  if (format != DXGI_FORMAT_UNKNOWN) next.BufferDesc.Format = format;
  next.Flags = flags;
  UINT clientWidth = 0, clientHeight = 0;
  NativeWindow::ClientSize(desc.OutputWindow, clientWidth, clientHeight);
  // A size of 0 takes the client area's, at least one pixel.
  next.BufferDesc.Width = width != 0 ? width : (clientWidth > 0 ? clientWidth : 1);
  next.BufferDesc.Height = height != 0 ? height : (clientHeight > 0 ? clientHeight : 1);
  const char* rule = nullptr;
  HRESULT hr = Validate(next, &rule);
  if (FAILED(hr)) {
    return Refuse(call, hr, rule);
  }
  // The new buffer is made before the old one goes, so that a failure
  // leaves the swap chain as it was.
  const D3D11_TEXTURE2D_DESC textureDesc = BackBufferDesc(next.BufferDesc);
  ID3D11Texture2D* texture = nullptr;
  std::shared_ptr<GpuImage> image;
  hr = device->CreateSwapChainImage(textureDesc, &texture, &image);
  if (FAILED(hr)) {
    return Refuse(call, hr, "the new back buffer could not be made");
  }
  // The old presenter lets go of the window's surface before the new one
  // makes its own.
  presenter.reset();
  backBuffer->Release();
  backBuffer = texture;
  desc = next;
  backBufferImage = image;
  hr = MakePresenter(std::move(image));
  if (FAILED(hr)) {
    return Refuse(call, hr, "the presenter of the window could not be made");
  }
  CountImageHolders();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::ResizeTarget(const DXGI_MODE_DESC* mode) {
  const char* const call = "IDXGISwapChain::ResizeTarget";
  if (mode == nullptr) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "pNewTargetParameters is null");
  }
  if (fullscreen) {
    // Full screen is the desktop's own mode: there is no other to switch to.
    return S_OK;
  }
  // The window's client area takes the mode's size (0 keeps the current
  // one), its frame around it.
  RECT client = {0, 0, 0, 0};
  RECT outer = {0, 0, 0, 0};
  if (!GetClientRect(desc.OutputWindow, &client) || !GetWindowRect(desc.OutputWindow, &outer)) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "the window is gone");
  }
  const LONG width = mode->Width != 0 ? static_cast<LONG>(mode->Width) : client.right;
  const LONG height = mode->Height != 0 ? static_cast<LONG>(mode->Height) : client.bottom;
  SetWindowPos(desc.OutputWindow, nullptr, 0, 0, outer.right - outer.left + width - client.right,
               outer.bottom - outer.top + height - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetContainingOutput(IDXGIOutput** output) {
  const char* const call = "IDXGISwapChain::GetContainingOutput";
  if (output == nullptr) {
    return Refuse(call, E_INVALIDARG, "ppOutput is null");
  }
  *output = nullptr;
  // The first adapter drives every display, and the platform has one.
  IDXGIAdapter* adapter = nullptr;
  HRESULT hr = device->GetAdapter(&adapter);
  if (FAILED(hr)) return hr;
  ComRef<IDXGIAdapter> held(adapter);
  hr = adapter->EnumOutputs(0, output);
  if (hr == DXGI_ERROR_NOT_FOUND) {
    return Refuse(call, DXGI_ERROR_NOT_FOUND, "no display shows the window");
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE DxgiSwapChain::GetFrameStatistics(DXGI_FRAME_STATISTICS*) {
  return Refuse("IDXGISwapChain::GetFrameStatistics", E_NOTIMPL, "not done here");
}
