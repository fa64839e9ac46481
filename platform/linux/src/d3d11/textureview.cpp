#include "textureview.h"

#include "vulkan/gpuimage.h"
#include "d3d11texture2d.h"
#include "deviceservices.h"
#include "resourcecast.h"

D3D11Texture2D* ViewedTexture(ID3D11Resource* resource, UINT bindFlag) {
  if (resource == nullptr) {
    return nullptr;
  }
  D3D11Texture2D* texture = AsTexture2D(resource);
  if (texture == nullptr || !(texture->Desc().BindFlags & bindFlag)) {
    return nullptr;
  }
  return texture;
}

HRESULT CreateTextureView(DeviceServices* device, D3D11Texture2D& texture,
                          const TextureViewRange& range, std::shared_ptr<GpuImageView>* view) {
  VkResult made = GpuImageView::Create(device->Gpu(), texture.Image(), texture.ImageFormat(),
                                       range.mip, range.firstLayer, range.layers, view);
  return made == VK_SUCCESS ? S_OK : FromVulkan(made);
}
