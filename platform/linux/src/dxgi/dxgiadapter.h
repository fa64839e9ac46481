/*
 * Answers the calls on one adapter from the device description it was given when made, with its
 * index beside it, and leads back to the factory through GetParent.
 */
#pragma once

#include "vulkan/gpudevice.h"
#include "dxgiinterfaces.h"
#include "dxgiobject.h"

// A DXGI adapter: one Vulkan physical device. Holds its factory.
class DxgiAdapter : public DxgiObject<IVulkanAdapter> {
public:
  DxgiAdapter(IDXGIFactory* factory, UINT index, const GpuAdapterInfo& info);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // IVulkanAdapter itself needs no mention: QueryObject already answers for the class's own
    // interface.
    return QueryObject<IDXGIAdapter, IDXGIAdapter1>(riid, object);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override {
    return Parent(factory, riid, parent);
  }

  HRESULT STDMETHODCALLTYPE EnumOutputs(UINT output, IDXGIOutput** outputOut) override;
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) override;
  HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID, LARGE_INTEGER*) override {
    return E_NOTIMPL;
  }

  const std::uint8_t* STDMETHODCALLTYPE DeviceUuid() override { return info.uuid; }

private:
  ~DxgiAdapter() override;
  HRESULT Describe(DXGI_ADAPTER_DESC* desc);

  IDXGIFactory* factory;
  UINT index;
  // A copy, since the list that EnumAdapters takes it from is gone when that call returns.
  GpuAdapterInfo info;
};
