/*
 * Decides which textures and formats a view may use, and makes the Vulkan view.
 * TextureViewObject::Create calls ViewedTexture first, reaches ViewFormatFits through
 * DescribeTextureView, and calls CreateTextureView last, with a range already checked.
 */
#include "textureview.h"

#include "vulkan/gpuimage.h"
#include "d3d11texture2d.h"
#include "deviceservices.h"
#include "resourcecast.h"

bool ViewFormatFits(DXGI_FORMAT textureFormat, DXGI_FORMAT viewFormat) {
  const FormatInfo* texture = LookupFormat(textureFormat);
  const FormatInfo* view = LookupFormat(viewFormat);
  if (texture == nullptr || view == nullptr) {
    return false;
  }
  if (!texture->typeless) {
    return viewFormat == textureFormat;
  }
  // A typeless view format is refused even when it equals the texture's, so a null description,
  // which takes the texture's format, fails for a typeless texture.
  return !view->typeless && SameFamily(*texture, *view);
}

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

HRESULT CreateTextureView(DeviceServices* device, D3D11Texture2D& texture, DXGI_FORMAT format,
                          const TextureViewRange& range, std::shared_ptr<GpuImageView>* view) {
  // A depth texture's views read its image in the image's own format (the
  // D24S8 image may stand in as D32S8); a colour one's reinterpret it.
  const FormatInfo* viewed = LookupFormat(format);
  // The null test comes first, so an unlisted format falls back to the image's own.
  const VkFormat vulkan =
      viewed == nullptr || viewed->depth ? texture.ImageFormat() : viewed->vulkan;
  VkResult made = GpuImageView::Create(device->Gpu(), texture.Image(), vulkan, range.mip,
                                       range.firstLayer, range.layers, view);
  return made == VK_SUCCESS ? S_OK : FromVulkan(made);
}
