#include "d3d11rasterizerstate.h"

#include "d3d11devicecontext.h"

HRESULT D3D11RasterizerState::Validate(const D3D11_RASTERIZER_DESC& desc) {
  if (desc.FillMode != D3D11_FILL_SOLID && desc.FillMode != D3D11_FILL_WIREFRAME) {
    return E_INVALIDARG;
  }
  if (desc.CullMode < D3D11_CULL_NONE || desc.CullMode > D3D11_CULL_BACK) {
    return E_INVALIDARG;
  }
  return S_OK;
}

D3D11RasterizerState::D3D11RasterizerState(D3D11Device* device, const D3D11_RASTERIZER_DESC& desc)
    : DeviceChild(device), desc(desc) {}

D3D11RasterizerState::~D3D11RasterizerState() {
  Owner()->Forget(this);
}

bool D3D11RasterizerState::Matches(const D3D11_RASTERIZER_DESC& other) const {
  auto same = [](BOOL a, BOOL b) { return (a != FALSE) == (b != FALSE); };
  return desc.FillMode == other.FillMode && desc.CullMode == other.CullMode &&
         same(desc.FrontCounterClockwise, other.FrontCounterClockwise) &&
         desc.DepthBias == other.DepthBias && desc.DepthBiasClamp == other.DepthBiasClamp &&
         desc.SlopeScaledDepthBias == other.SlopeScaledDepthBias &&
         same(desc.DepthClipEnable, other.DepthClipEnable) &&
         same(desc.ScissorEnable, other.ScissorEnable) &&
         same(desc.MultisampleEnable, other.MultisampleEnable) &&
         same(desc.AntialiasedLineEnable, other.AntialiasedLineEnable);
}

HRESULT STDMETHODCALLTYPE D3D11RasterizerState::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11RasterizerState)) {
    AddRef();
    *object = static_cast<ID3D11RasterizerState*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11RasterizerState::GetDesc(D3D11_RASTERIZER_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
