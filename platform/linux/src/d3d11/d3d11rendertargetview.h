#pragma once

#include "textureviewobject.h"

// A render-target view of one mip level of a 2-D texture.
class D3D11RenderTargetView
    : public TextureViewObject<ID3D11RenderTargetView, D3D11RenderTargetView,
                               D3D11_RENDER_TARGET_VIEW_DESC> {
public:
  using TextureViewObject::TextureViewObject;

  static constexpr UINT BindFlag = D3D11_BIND_RENDER_TARGET;
  static constexpr D3D11_RTV_DIMENSION Single = D3D11_RTV_DIMENSION_TEXTURE2D;
  static constexpr D3D11_RTV_DIMENSION Array = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
  static constexpr D3D11_RTV_DIMENSION Multisampled = D3D11_RTV_DIMENSION_TEXTURE2DMS;
  static constexpr D3D11_RTV_DIMENSION MultisampledArray = D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY;
  static constexpr const char* Call = "ID3D11Device::CreateRenderTargetView";
  // E_NOTIMPL with the rule in *rule for a format drawn into nowhere here.
  static HRESULT Check(const D3D11_RENDER_TARGET_VIEW_DESC& desc, const char** rule);

private:
  ~D3D11RenderTargetView() override;
};
