#include "d3d11depthstencilview.h"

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
  D3D11DepthStencilView* object = new D3D11DepthStencilView(device);
  object->texture = texture;
  // As in Direct3D, the program's count of the texture leaves it out.
  texture->AddRefPrivate();
  object->desc = desc;
  object->view = std::move(view);
  *result = object;
  return S_OK;
}

D3D11DepthStencilView::~D3D11DepthStencilView() {
  texture->ReleasePrivate();
}

bool D3D11DepthStencilView::HasStencil() const { return texture->Format().stencil; }

HRESULT STDMETHODCALLTYPE D3D11DepthStencilView::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11View) || riid == __uuidof(ID3D11DepthStencilView)) {
    AddRef();
    *object = static_cast<ID3D11DepthStencilView*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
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
