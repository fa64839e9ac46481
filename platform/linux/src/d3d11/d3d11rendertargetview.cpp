#include "d3d11rendertargetview.h"

#include "d3d11devicecontext.h"
#include "d3d11texture2d.h"
#include "textureview.h"

HRESULT D3D11RenderTargetView::Create(D3D11Device* device, ID3D11Resource* resource,
                                      const D3D11_RENDER_TARGET_VIEW_DESC* requested,
                                      D3D11RenderTargetView** result) {
  D3D11Texture2D* texture = ViewedTexture(resource, D3D11_BIND_RENDER_TARGET);
  if (texture == nullptr) {
    return E_INVALIDARG;
  }
  D3D11_RENDER_TARGET_VIEW_DESC desc;
  TextureViewRange range;
  HRESULT hr = DescribeTextureView(texture->Desc(), requested, D3D11_RTV_DIMENSION_TEXTURE2D,
                                   D3D11_RTV_DIMENSION_TEXTURE2DARRAY, &desc, &range);
  if (FAILED(hr)) {
    return hr;
  }
  if (result == nullptr) {
    return S_FALSE;
  }
  std::shared_ptr<GpuImageView> view;
  hr = CreateTextureView(device, *texture, range, &view);
  if (FAILED(hr)) {
    return hr;
  }
  D3D11RenderTargetView* object = new D3D11RenderTargetView(device);
  object->texture = texture;
  // As in Direct3D, the program's count of the texture leaves it out.
  texture->AddRefPrivate();
  object->desc = desc;
  object->view = std::move(view);
  *result = object;
  return S_OK;
}

D3D11RenderTargetView::~D3D11RenderTargetView() {
  texture->ReleasePrivate();
}

HRESULT STDMETHODCALLTYPE D3D11RenderTargetView::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11View) || riid == __uuidof(ID3D11RenderTargetView)) {
    AddRef();
    *object = static_cast<ID3D11RenderTargetView*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11RenderTargetView::GetResource(ID3D11Resource** resource) {
  if (resource != nullptr) {
    texture->AddRef();
    *resource = texture;
  }
}

void STDMETHODCALLTYPE D3D11RenderTargetView::GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
