#include "d3d11rendertargetview.h"

#include "d3d11devicecontext.h"

D3D11RenderTargetView::~D3D11RenderTargetView() {
  texture->ReleasePrivate();
}
