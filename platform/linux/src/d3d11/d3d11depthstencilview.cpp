#include "d3d11depthstencilview.h"

#include "../vulkan/gpuimage.h"
#include "d3d11devicecontext.h"
#include "formattable.h"
#include "resourcecast.h"

HRESULT D3D11DepthStencilView::Create(D3D11Device* device, ID3D11Resource* resource,
                                      const D3D11_DEPTH_STENCIL_VIEW_DESC* requested,
                                      D3D11DepthStencilView** result) {
  if (resource == nullptr) {
    return E_INVALIDARG;
  }
  D3D11Texture2D* texture = AsTexture2D(resource);
  if (texture == nullptr) {
    return E_INVALIDARG;
  }
  const D3D11_TEXTURE2D_DESC& textureDesc = texture->Desc();
  if (!(textureDesc.BindFlags & D3D11_BIND_DEPTH_STENCIL)) {
    return E_INVALIDARG;
  }
  D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
  if (requested == nullptr) {
    desc.Format = textureDesc.Format;
    if (textureDesc.ArraySize > 1) {
      desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
      desc.Texture2DArray.ArraySize = textureDesc.ArraySize;
    } else {
      desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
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
  if (desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2D) {
    mip = desc.Texture2D.MipSlice;
  } else if (desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2DARRAY) {
    mip = desc.Texture2DArray.MipSlice;
    firstLayer = desc.Texture2DArray.FirstArraySlice;
    layers = desc.Texture2DArray.ArraySize;
    if (layers == ~0u) {
      layers = textureDesc.ArraySize - firstLayer;
    }
  } else {
    return E_INVALIDARG;
  }
  if (desc.Format != textureDesc.Format || mip >= textureDesc.MipLevels || layers == 0 ||
      firstLayer >= textureDesc.ArraySize || layers > textureDesc.ArraySize - firstLayer ||
      (desc.Flags & ~UINT(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL)) != 0) {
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
  VkResult made = GpuImageView::Create(device->Gpu(), texture->Image(), texture->ImageFormat(), mip,
                                       firstLayer, layers, &view);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  D3D11DepthStencilView* object = new D3D11DepthStencilView(device);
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
