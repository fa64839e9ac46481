#include "d3d11depthstencilview.h"

#include "../common/platformnew.h"
#include "d3d11devicecontext.h"
#include "d3d11texture2d.h"
#include "formattable.h"
#include "textureview.h"

HRESULT D3D11DepthStencilView::Create(D3D11Device* device, ID3D11Resource* resource,
                                      const D3D11_DEPTH_STENCIL_VIEW_DESC* requested,
                                      D3D11DepthStencilView** result) {
  D3D11Texture2D* texture = ViewedTexture(resource, D3D11_BIND_DEPTH_STENCIL);
  if (texture == nullptr) {
    return E_INVALIDARG;
  }
  D3D11_DEPTH_STENCIL_VIEW_DESC desc;
  TextureViewRange range;
  HRESULT hr = DescribeTextureView(texture->Desc(), requested, D3D11_DSV_DIMENSION_TEXTURE2D,
                                   D3D11_DSV_DIMENSION_TEXTURE2DARRAY, &desc, &range);
  if (FAILED(hr)) {
    return hr;
  }
  if ((desc.Flags & ~UINT(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL)) != 0) {
    return E_INVALIDARG;
  }
  // Read-only depth-stencil views are valid Direct3D, but not done here.
  if (desc.Flags != 0) {
    return E_NOTIMPL;
  }
  if (result == nullptr) {
    return S_FALSE;
  }
  std::shared_ptr<GpuImageView> view;
  hr = CreateTextureView(device, *texture, range, &view);
  if (FAILED(hr)) {
    return hr;
  }
  D3D11DepthStencilView* object = new (OrNull) D3D11DepthStencilView(device);
  if (object == nullptr) {
    return E_OUTOFMEMORY;
  }
  object->texture = texture;
  texture->AddRef();
  object->desc = desc;
  object->view = std::move(view);
  *result = object;
  return S_OK;
}

D3D11DepthStencilView::~D3D11DepthStencilView() {
  Owner()->Context().Forget(this);
  texture->Release();
}

bool D3D11DepthStencilView::HasStencil() const { return texture->Format().stencil; }

HRESULT STDMETHODCALLTYPE D3D11DepthStencilView::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild, ID3D11View>(riid, object);
}

void STDMETHODCALLTYPE D3D11DepthStencilView::GetResource(ID3D11Resource** resource) {
  if (resource != nullptr) {
    texture->AddRef();
    *resource = texture;
  }
}

void STDMETHODCALLTYPE D3D11DepthStencilView::GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
