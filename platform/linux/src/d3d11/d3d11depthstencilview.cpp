/*
 * Decides which depth-stencil view descriptions can be made, and gives up the view's private
 * reference to its texture at the end.
 */
#include "d3d11depthstencilview.h"

HRESULT D3D11DepthStencilView::Check(const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const char** rule) {
  // Unknown flags fail before the format is looked at, known ones after it, so a bad format with a
  // read-only flag answers E_INVALIDARG, not E_NOTIMPL.
  if ((desc.Flags & ~UINT(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL)) != 0) {
    return DebugReport::Broken(rule, E_INVALIDARG, "Flags has an unknown flag");
  }
  const FormatInfo* format = LookupFormat(desc.Format);
  if (format == nullptr || !format->depth || format->viewOnly) {
    return DebugReport::Broken(rule, E_INVALIDARG, "Format is not a depth-stencil format");
  }
  // Read-only depth-stencil views are valid Direct3D, but not done here.
  if (desc.Flags != 0) {
    return DebugReport::Broken(rule, E_NOTIMPL, "read-only depth-stencil views are not done here");
  }
  return S_OK;
}

D3D11DepthStencilView::~D3D11DepthStencilView() {
  texture->ReleasePrivate();
}
