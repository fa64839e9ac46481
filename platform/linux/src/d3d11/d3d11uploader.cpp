/*
 * Gives new buffers and images their first contents. The caller's bytes are copied at once into
 * memory from the upload ring, while the copy from there into the resource is only recorded, in
 * the setup recording that all three uploads share. Clearing an image needs no ring memory, since
 * Vulkan has clear commands for that. Images are left in the transfer destination layout, and
 * their next user moves them on from it.
 */
#include "d3d11uploader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpuimage.h"
#include "vulkan/gpuuploadring.h"
#include "formattable.h"

namespace {

// Halves size once per mip and stops at one texel: a width of 5 gives 5, 2, 1, then 1 again where
// the shift reaches 0.
UINT MipSize(UINT size, UINT mip) {
  return std::max(1u, size >> mip);
}

}  // namespace

VkResult D3D11Uploader::UploadBuffer(const std::shared_ptr<GpuBuffer>& buffer, const void* data,
                                     VkDeviceSize size) {
  GpuUploadRing::Allocation staging;
  VkResult result = ring.Allocate(size, &staging);
  if (result != VK_SUCCESS) {
    return result;
  }
  if (data != nullptr) {
    std::memcpy(staging.data, data, size);
  } else {
    std::memset(staging.data, 0, size);
  }
  VkCommandBuffer recording = commands.Setup();
  if (recording == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  // The copy runs after this call has returned, so the buffer has to stay alive until the GPU is
  // done with it.
  commands.Keep(buffer);
  VkBufferCopy region{staging.offset, 0, size};
  vkCmdCopyBuffer(recording, staging.buffer, buffer->Handle(), 1, &region);
  GpuCommands::WritesBeforeWhatFollows(recording);
  return VK_SUCCESS;
}

VkResult D3D11Uploader::UploadImage(const std::shared_ptr<GpuImage>& image,
                                    const D3D11_TEXTURE2D_DESC& desc, const FormatInfo& format,
                                    const D3D11_SUBRESOURCE_DATA* data) {
  VkCommandBuffer recording = commands.Setup();
  if (recording == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  commands.Keep(image);
  image->Transition(recording, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      // Subresources are numbered mip first, then layer: with 3 mips, mip 1 of layer 2 is entry 7.
      const D3D11_SUBRESOURCE_DATA& source = data[mip + layer * desc.MipLevels];
      const UINT width = MipSize(desc.Width, mip);
      const UINT height = MipSize(desc.Height, mip);
      const UINT row = RowBytes(format, width);
      const UINT rows = BlockRows(format, height);
      if (source.pSysMem == nullptr) {
        continue;
      }
      GpuUploadRing::Allocation staging;
      VkResult result = ring.Allocate(VkDeviceSize(row) * rows, &staging);
      if (result != VK_SUCCESS) {
        return result;
      }
      // A pitch of 0 is taken as rows without padding.
      const UINT pitch = source.SysMemPitch != 0 ? source.SysMemPitch : row;
      // The source may pad its rows but the staging copy is tight, so rows are moved singly. A
      // 10x10 BC1 mip is 3 rows of 24 bytes, 72 in all.
      for (UINT y = 0; y < rows; ++y) {
        std::memcpy(staging.data + VkDeviceSize(y) * row,
                    static_cast<const std::uint8_t*>(source.pSysMem) + VkDeviceSize(y) * pitch,
                    row);
      }
      // The row length and image height left at zero tell Vulkan that the staging rows are tightly
      // packed. The extent is in texels, even for block-compressed formats.
      VkBufferImageCopy region{};
      region.bufferOffset = staging.offset;
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, layer, 1};
      region.imageExtent = {width, height, 1};
      vkCmdCopyBufferToImage(recording, staging.buffer, image->Handle(),
                             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    }
  }
  return VK_SUCCESS;
}

VkResult D3D11Uploader::ZeroImage(const std::shared_ptr<GpuImage>& image) {
  VkCommandBuffer recording = commands.Setup();
  if (recording == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  commands.Keep(image);
  image->Transition(recording, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  const GpuImageDesc& desc = image->Desc();
  VkImageSubresourceRange range{desc.aspects, 0, desc.mipLevels, 0, desc.arrayLayers};
  // Vulkan clears colour and depth-stencil images with different commands, so the image's aspects
  // choose between them.
  if (desc.aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
    VkClearColorValue zero{};
    vkCmdClearColorImage(recording, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1,
                         &range);
  } else {
    VkClearDepthStencilValue zero{};
    vkCmdClearDepthStencilImage(recording, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                &zero, 1, &range);
  }
  return VK_SUCCESS;
}
