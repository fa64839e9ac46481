#pragma once

#include <memory>

#include <d3d11.h>
#include <vulkan/vulkan.h>

class GpuBuffer;
class GpuCommands;
class GpuImage;
class GpuUploadRing;
struct FormatInfo;

// Writes the first contents of a device's new buffers and textures. Owned by
// the device and recorded in the command stream's setup recording, ahead of
// the context's work, which cannot use the new resources yet.
class D3D11Uploader {
public:
  D3D11Uploader(GpuCommands& commands, GpuUploadRing& ring) : commands(commands), ring(ring) {}
  D3D11Uploader(const D3D11Uploader&) = delete;
  D3D11Uploader& operator=(const D3D11Uploader&) = delete;

  // data null: zeros.
  VkResult UploadBuffer(const std::shared_ptr<GpuBuffer>& buffer, const void* data,
                        VkDeviceSize size);
  // One entry of data per subresource, as CreateTexture2D takes them, each
  // SysMemPitch bytes a row (of blocks, when block-compressed).
  VkResult UploadImage(const std::shared_ptr<GpuImage>& image, const D3D11_TEXTURE2D_DESC& desc,
                       const FormatInfo& format, const D3D11_SUBRESOURCE_DATA* data);
  VkResult ZeroImage(const std::shared_ptr<GpuImage>& image);

private:
  GpuCommands& commands;
  GpuUploadRing& ring;
};
