#pragma once

#include "formattable.h"
#include "textureviewobject.h"

// A depth-stencil view of one mip level of a depth texture.
class D3D11DepthStencilView
    : public TextureViewObject<ID3D11DepthStencilView, D3D11DepthStencilView,
                               D3D11_DEPTH_STENCIL_VIEW_DESC> {
public:
  using TextureViewObject::TextureViewObject;

  static constexpr UINT BindFlag = D3D11_BIND_DEPTH_STENCIL;
  static constexpr D3D11_DSV_DIMENSION Single = D3D11_DSV_DIMENSION_TEXTURE2D;
  static constexpr D3D11_DSV_DIMENSION Array = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
  static constexpr D3D11_DSV_DIMENSION Multisampled = D3D11_DSV_DIMENSION_TEXTURE2DMS;
  static constexpr D3D11_DSV_DIMENSION MultisampledArray = D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY;
  static constexpr const char* Call = "ID3D11Device::CreateDepthStencilView";
  // E_INVALIDARG (or E_NOTIMPL) with the broken rule in *rule.
  static HRESULT Check(const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const char** rule);

  // Asked by every draw that begins a rendering.
  bool HasStencil() const { return texture->Format().stencil; }

private:
  ~D3D11DepthStencilView() override;
};
