#include "d3d11rendertargetview.h"

#include "../vulkan/gpuimage.h"
#include "d3d11devicecontext.h"
#include "d3d11texture2d.h"
#include "formattable.h"
#include "resourcecast.h"

HRESULT D3D11RenderTargetView::Create(D3D11Device* device, ID3D11Resource* resource,
                                      const D3D11_RENDER_TARGET_VIEW_DESC* requested,
                                      D3D11RenderTargetView** result) {
  if (resource == nullptr) {
    return E_INVALIDARG;
  }
  D3D11Texture2D* texture = AsTexture2D(resource);
  if (texture == nullptr) {
    return E_INVALIDARG;
  }
  const D3D11_TEXTURE2D_DESC& textureDesc = texture->Desc();
  if (!(textureDesc.BindFlags & D3D11_BIND_RENDER_TARGET)) {
    return E_INVALIDARG;
  }
  D3D11_RENDER_TARGET_VIEW_DESC desc{};
  if (requested == nullptr) {
    desc.Format = textureDesc.Format;
    if (textureDesc.ArraySize > 1) {
      desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
      desc.Texture2DArray.ArraySize = textureDesc.ArraySize;
    } else {
      desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    }
  } else {
    desc = *requested;
    if (desc.Format == DXGI_FORMAT_UNKNOWN) {
      desc.Format = textureDesc.Format;
    }
  }
  UINT mip = 0;
  UINT firstLayer = 0;
  UINT layers = 1;
  if (desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2D) {
    mip = desc.Texture2D.MipSlice;
  } else if (desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DARRAY) {
    mip = desc.Texture2DArray.MipSlice;
    firstLayer = desc.Texture2DArray.FirstArraySlice;
    layers = desc.Texture2DArray.ArraySize;
    if (layers == ~0u) {
      layers = textureDesc.ArraySize - firstLayer;
    }
  } else {
    return E_INVALIDARG;
  }
  // Views reinterpret nothing here: the view's format is the texture's.
  if (desc.Format != textureDesc.Format || mip >= textureDesc.MipLevels || layers == 0 ||
      firstLayer >= textureDesc.ArraySize || layers > textureDesc.ArraySize - firstLayer) {
    return E_INVALIDARG;
  }
  if (result == nullptr) {
    return S_FALSE;
  }
  std::shared_ptr<GpuImageView> view;
  VkResult made = GpuImageView::Create(device->Gpu(), texture->Image(), texture->ImageFormat(), mip,
                                       firstLayer, layers, &view);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  D3D11RenderTargetView* view_object = new D3D11RenderTargetView(device);
  view_object->texture = texture;
  texture->AddRef();
  view_object->desc = desc;
  view_object->view = std::move(view);
  *result = view_object;
  return S_OK;
}

D3D11RenderTargetView::~D3D11RenderTargetView() {
  Owner()->Context().Forget(this);
  texture->Release();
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
