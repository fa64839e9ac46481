#include "d3d11depthstencilstate.h"

#include "d3d11devicecontext.h"

namespace {

bool ValidComparison(D3D11_COMPARISON_FUNC func) {
  return func >= D3D11_COMPARISON_NEVER && func <= D3D11_COMPARISON_ALWAYS;
}

bool ValidOp(D3D11_STENCIL_OP op) {
  return op >= D3D11_STENCIL_OP_KEEP && op <= D3D11_STENCIL_OP_DECR;
}

bool ValidFace(const D3D11_DEPTH_STENCILOP_DESC& face) {
  return ValidOp(face.StencilFailOp) && ValidOp(face.StencilDepthFailOp) &&
         ValidOp(face.StencilPassOp) && ValidComparison(face.StencilFunc);
}

bool SameFace(const D3D11_DEPTH_STENCILOP_DESC& a, const D3D11_DEPTH_STENCILOP_DESC& b) {
  return a.StencilFailOp == b.StencilFailOp && a.StencilDepthFailOp == b.StencilDepthFailOp &&
         a.StencilPassOp == b.StencilPassOp && a.StencilFunc == b.StencilFunc;
}

}  // namespace

HRESULT D3D11DepthStencilState::Validate(const D3D11_DEPTH_STENCIL_DESC& desc) {
  if (desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ZERO &&
      desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ALL) {
    return E_INVALIDARG;
  }
  if (!ValidComparison(desc.DepthFunc) || !ValidFace(desc.FrontFace) || !ValidFace(desc.BackFace)) {
    return E_INVALIDARG;
  }
  return S_OK;
}

D3D11DepthStencilState::D3D11DepthStencilState(D3D11Device* device,
                                               const D3D11_DEPTH_STENCIL_DESC& desc)
    : DeviceChild(device), desc(desc) {}

D3D11DepthStencilState::~D3D11DepthStencilState() {
  Owner()->Forget(this);
}

bool D3D11DepthStencilState::Matches(const D3D11_DEPTH_STENCIL_DESC& other) const {
  return (desc.DepthEnable != FALSE) == (other.DepthEnable != FALSE) &&
         desc.DepthWriteMask == other.DepthWriteMask && desc.DepthFunc == other.DepthFunc &&
         (desc.StencilEnable != FALSE) == (other.StencilEnable != FALSE) &&
         desc.StencilReadMask == other.StencilReadMask &&
         desc.StencilWriteMask == other.StencilWriteMask &&
         SameFace(desc.FrontFace, other.FrontFace) && SameFace(desc.BackFace, other.BackFace);
}

HRESULT STDMETHODCALLTYPE D3D11DepthStencilState::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11DepthStencilState)) {
    AddRef();
    *object = static_cast<ID3D11DepthStencilState*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11DepthStencilState::GetDesc(D3D11_DEPTH_STENCIL_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
