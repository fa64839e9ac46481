#pragma once

#include <memory>

#include <SDL.h>

#include <d3d11.h>

#include "dxgiinterfaces.h"
#include "dxgiobject.h"
#include "framepacer.h"
#include "presenter.h"

// A windowed swap chain: one back buffer of the described size, shown in the
// window's client area by Present (scaled when the sizes differ). A headless
// window has nothing to show on: its presents are copied to memory for the
// display seam. Holds its device, its factory and its back buffer.
class DxgiSwapChain : public DxgiObject<IDXGISwapChain> {
public:
  // IDXGIFactory::CreateSwapChain's work, after its fault point. A debug
  // device's swap chain says why it refuses a call.
  static HRESULT Create(IDXGIFactory* factory, IUnknown* device, const DXGI_SWAP_CHAIN_DESC* desc,
                        IDXGISwapChain** swapChain);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override {
    return Parent(factory, riid, parent);
  }
  HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) override;

  HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override;
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT buffer, REFIID riid, void** surface) override;
  HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override;
  HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
  // A new back buffer, once the program holds neither the old one nor a
  // view of it.
  HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                          UINT flags) override;
  // Sizes the window's client area to the mode's.
  HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* mode) override;
  HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override;
  HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override;
  HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override;

private:
  DxgiSwapChain(IDXGIFactory* factory, ISwapChainDevice* device, const DXGI_SWAP_CHAIN_DESC& desc);
  ~DxgiSwapChain() override;

  HRESULT Show(UINT syncInterval, UINT flags);
  HRESULT Resize(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags);
  // Says why on a debug device, and answers hr.
  [[gnu::cold]] HRESULT Refuse(const char* call, HRESULT hr, const char* rule) const;
  // The window's SDL window is about to go: presenting to it stops.
  void WindowDestroying();
  // The presenter of the window's SDL window, or the headless one.
  HRESULT MakePresenter(std::shared_ptr<GpuImage> image);
  // Notes how many hold the back buffer's image when the program holds no
  // view of it.
  void CountImageHolders();

  IDXGIFactory* factory;
  ISwapChainDevice* device;
  DXGI_SWAP_CHAIN_DESC desc;
  ID3D11Texture2D* backBuffer = nullptr;
  // The back buffer's image, and how many hold it when no view of the
  // program's does (the texture, the presenter and this): more is a view.
  std::shared_ptr<GpuImage> backBufferImage;
  long imageHolders = 0;
  SDL_Window* window = nullptr;  // null: headless, or the window is gone
  // Null once the window is gone.
  std::unique_ptr<Presenter> presenter;
  FramePacer pacer;
  UINT presents = 0;
  bool fullscreen = false;
};
