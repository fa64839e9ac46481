#include "d3d11rendertargetview.h"

HRESULT D3D11RenderTargetView::Check(const D3D11_RENDER_TARGET_VIEW_DESC& desc, const char** rule) {
  // The texture is a render target of a typed family member: only the view
  // of a typeless one can name a format it may not draw into.
  const FormatInfo* format = LookupFormat(desc.Format);
  if (format == nullptr || !format->colorTarget) {
    return DebugReport::Broken(rule, E_NOTIMPL, "a render target of this format is not done here");
  }
  return S_OK;
}

D3D11RenderTargetView::~D3D11RenderTargetView() {
  texture->ReleasePrivate();
}
