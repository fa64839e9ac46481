/*
 * Gives back the private reference the view holds on its texture.
 */
#include "d3d11rendertargetview.h"

D3D11RenderTargetView::~D3D11RenderTargetView() {
  texture->ReleasePrivate();
}
