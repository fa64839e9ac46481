#pragma once

#include <cstdint>

#include <dxgi.h>

class DxgiAdapter;
class D3D11Device;

// The DXGI side of a Direct3D device, as QueryInterface(IDXGIDevice) finds
// it: part of the device, whose references it counts and whose identity it
// shares. Knows the adapter the device runs on.
class DxgiDevice final : public IDXGIDevice {
public:
  // adapter may be null: it is then found from the device's physical device
  // when first asked for.
  DxgiDevice(D3D11Device& owner, DxgiAdapter* adapter);
  ~DxgiDevice();
  DxgiDevice(const DxgiDevice&) = delete;
  DxgiDevice& operator=(const DxgiDevice&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override;

  HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE,
                                          const DXGI_SHARED_RESOURCE*,
                                          IDXGISurface** surface) override {
    if (surface != nullptr) *surface = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const*, DXGI_RESIDENCY*,
                                                   UINT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT*) override { return E_NOTIMPL; }

  D3D11Device& Owner() const { return owner; }

private:
  D3D11Device& owner;
  DxgiAdapter* adapter;
};
