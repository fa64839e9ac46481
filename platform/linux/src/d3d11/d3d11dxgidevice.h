#pragma once

#include "dxgi/dxgiinterfaces.h"

class D3D11DeviceContext;
class DeviceServices;

// The DXGI side of a Direct3D device, as QueryInterface(IDXGIDevice) finds
// it: part of the device, whose references it counts and whose identity it
// shares. Knows the adapter the device runs on, and gives a swap chain what
// it needs of the device.
class D3D11DxgiDevice final : public ISwapChainDevice {
public:
  // adapter may be null: it is then found from the device's physical device
  // when first asked for.
  D3D11DxgiDevice(DeviceServices& owner, D3D11DeviceContext& context, IVulkanAdapter* adapter);
  ~D3D11DxgiDevice();
  D3D11DxgiDevice(const D3D11DxgiDevice&) = delete;
  D3D11DxgiDevice& operator=(const D3D11DxgiDevice&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override;
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override;
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override;

  HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE,
                                          const DXGI_SHARED_RESOURCE*,
                                          IDXGISurface** surface) override;
  HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const*, DXGI_RESIDENCY*,
                                                   UINT) override;
  HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT) override;
  HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT*) override;

  GpuDevice& STDMETHODCALLTYPE Gpu() override;
  bool STDMETHODCALLTYPE Debug() override;
  HRESULT STDMETHODCALLTYPE CreateSwapChainImage(const D3D11_TEXTURE2D_DESC& desc,
                                                 ID3D11Texture2D** texture,
                                                 std::shared_ptr<GpuImage>* image) override;
  VkCommandBuffer STDMETHODCALLTYPE Recorder() override;
  void STDMETHODCALLTYPE Keep(std::shared_ptr<void> object) override;
  VkResult STDMETHODCALLTYPE Submit(const GpuSubmitSync* sync) override;
  VkResult STDMETHODCALLTYPE Finish() override;
  HRESULT STDMETHODCALLTYPE ReadBack(ID3D11Texture2D* source, ID3D11Texture2D* staging,
                                     D3D11_MAPPED_SUBRESOURCE* mapped) override;

private:
  HRESULT FindAdapter();
  // Says why on a debug device, and answers hr.
  [[gnu::cold]] HRESULT Refuse(const char* call, HRESULT hr, const char* rule) const;

  DeviceServices& owner;
  D3D11DeviceContext& context;
  IVulkanAdapter* adapter;
};
