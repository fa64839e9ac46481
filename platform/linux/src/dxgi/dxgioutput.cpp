#include "dxgioutput.h"

#include <algorithm>
#include <vector>

#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "displaymodes.h"

DxgiOutput::DxgiOutput(IDXGIAdapter* adapter, UINT display) : adapter(adapter), display(display) {
  adapter->AddRef();
}

DxgiOutput::~DxgiOutput() {
  adapter->Release();
}

HRESULT STDMETHODCALLTYPE DxgiOutput::GetDesc(DXGI_OUTPUT_DESC* desc) {
  if (desc == nullptr) {
    return E_INVALIDARG;
  }
  // The screens are listed afresh, which allocates.
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    DisplayModes::Describe(display, desc);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DxgiOutput::GetDisplayModeList(DXGI_FORMAT format, UINT, UINT* numModes,
                                                         DXGI_MODE_DESC* desc) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] { return ListModes(format, numModes, desc); });
}

HRESULT DxgiOutput::ListModes(DXGI_FORMAT format, UINT* numModes, DXGI_MODE_DESC* desc) {
  HRESULT hr = FaultPoints::Check("IDXGIOutput::GetDisplayModeList");
  if (FAILED(hr)) return hr;
  if (numModes == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  // Interlaced and scaled variants are not told apart here: every mode is
  // listed whatever the flags ask for.
  const std::vector<DXGI_MODE_DESC> modes = DisplayModes::List(display, format);
  const UINT count = static_cast<UINT>(modes.size());
  if (desc == nullptr) {
    *numModes = count;
    return S_OK;
  }
  // A short array gets the modes that fit and is told there are more.
  const UINT copied = std::min(*numModes, count);
  std::copy(modes.begin(), modes.begin() + copied, desc);
  if (copied < count) {
    return DXGI_ERROR_MORE_DATA;
  }
  *numModes = count;
  return S_OK;
}
