#pragma once

#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "devicechild.h"

class GpuBuffer;
class GpuImage;
struct FormatInfo;

// A Direct3D 2-D texture. Default-usage textures are Vulkan images; staging
// textures are host memory laid out row after row, one subresource after
// another, which CopyResource fills from (or empties into) an image. An
// image rests in the layout its last use left it in; whoever uses it next
// moves it to the layout that use needs (GpuImage::Transition).
class D3D11Texture2D : public DeviceChild<ID3D11Texture2D> {
public:
  static HRESULT Create(DeviceServices* device, const D3D11_TEXTURE2D_DESC& desc,
                        const D3D11_SUBRESOURCE_DATA* initialData, D3D11Texture2D** texture);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) override;

  const D3D11_TEXTURE2D_DESC& Desc() const { return desc; }
  // What the texture is stored as: its format, or for a typeless texture
  // bound as a depth stencil, that format's depth form.
  const FormatInfo& Format() const { return *format; }
  bool Staging() const { return desc.Usage == D3D11_USAGE_STAGING; }
  UINT Subresources() const { return desc.MipLevels * desc.ArraySize; }
  std::shared_ptr<GpuImage> Image() const { return image; }
  // The Vulkan format of the image (D24S8 may stand in as D32S8).
  VkFormat ImageFormat() const { return imageFormat; }

  // Records a copy of every subresource into destination (same size and
  // format); staging textures can be either side, not both.
  void CopyTo(D3D11Texture2D& destination, VkCommandBuffer commands);

  // For the context, once the GPU has finished with the texture.
  HRESULT Map(UINT subresource, D3D11_MAP type, D3D11_MAPPED_SUBRESOURCE* mapped);

  static UINT MipSize(UINT size, UINT mip) { return size >> mip ? size >> mip : 1; }

private:
  using DeviceChild::DeviceChild;
  ~D3D11Texture2D() override;

  struct Layout {
    VkDeviceSize offset;  // Direct3D's layout of the subresource
    UINT rowPitch;        // bytes in a row of texels, or of blocks
    UINT rows;            // of texels, or of blocks
    UINT width;
    UINT height;
    VkDeviceSize depthOffset;  // raw depth and stencil as Vulkan copies them
    VkDeviceSize stencilOffset;
  };
  bool SplitsDepthStencil() const;
  void Pack(UINT subresource);
  void CopyImageToStaging(D3D11Texture2D& staging, VkCommandBuffer commands);
  void CopyStagingToImage(D3D11Texture2D& target, VkCommandBuffer commands);

  D3D11_TEXTURE2D_DESC desc{};
  const FormatInfo* format = nullptr;
  VkFormat imageFormat = VK_FORMAT_UNDEFINED;
  std::shared_ptr<GpuImage> image;
  std::shared_ptr<GpuBuffer> staging;
  std::vector<Layout> layouts;
  std::vector<bool> unpacked;  // raw depth/stencil copied but not yet packed
};
