/*
 * Declares the output object, which stands for one display by its number. Description and mode
 * list are asked of DisplayModes at each call, so nothing about the display is stored here. Calls
 * for gamma, vertical blank, ownership and display surfaces are refused with E_NOTIMPL.
 */
#pragma once

#include "dxgiobject.h"

// A DXGI output: one display of the window system (or the display seam's
// virtual one) and its modes. Holds its adapter.
class DxgiOutput : public DxgiObject<IDXGIOutput> {
public:
  DxgiOutput(IDXGIAdapter* adapter, UINT display);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return QueryObject(riid, object);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override {
    // The parent is the adapter that made this output, so a program can climb from output to
    // adapter to factory.
    return Parent(adapter, riid, parent);
  }

  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* numModes,
                                               DXGI_MODE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC*, DXGI_MODE_DESC*,
                                                    IUnknown*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WaitForVBlank() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown*, BOOL) override { return E_NOTIMPL; }
  // Returns nothing, so unlike TakeOwnership it cannot report a refusal and simply does nothing.
  void STDMETHODCALLTYPE ReleaseOwnership() override {}
  HRESULT STDMETHODCALLTYPE GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override {
    return E_NOTIMPL;
  }

private:
  ~DxgiOutput() override;
  // Serves the usual two calls: with desc null it stores the count in numModes, then with an array
  // it reads numModes as the room available.
  HRESULT ListModes(DXGI_FORMAT format, UINT* numModes, DXGI_MODE_DESC* desc);

  // Counted: taken in the constructor and released in the destructor.
  IDXGIAdapter* adapter;
  UINT display;
};
