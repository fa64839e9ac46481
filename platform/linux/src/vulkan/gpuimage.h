#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

#include "gpuinuse.h"

class GpuDevice;

struct GpuImageDesc {
  VkFormat format = VK_FORMAT_UNDEFINED;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t mipLevels = 1;
  std::uint32_t arrayLayers = 1;
  VkImageUsageFlags usage = 0;
  VkImageAspectFlags aspects = VK_IMAGE_ASPECT_COLOR_BIT;
  // Mutable format (views of other formats), cube compatible.
  VkImageCreateFlags flags = 0;
  VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
};

// A 2-D image (optimal tiling) and the layout it is in. Every subresource is
// kept in the same layout: an image rests in the layout of its last use, and
// each use moves it (Transition) to the layout it needs first. An image can also wrap a VkImage
// that something else owns (a swap chain's), which is then not destroyed here.
class GpuImage {
public:
  static VkResult Create(const GpuDevice& device, const GpuImageDesc& desc,
                         std::shared_ptr<GpuImage>* image);
  static std::shared_ptr<GpuImage> Wrap(const GpuDevice& device, const GpuImageDesc& desc,
                                        VkImage image, VkImageLayout layout);
  ~GpuImage();
  GpuImage(const GpuImage&) = delete;
  GpuImage& operator=(const GpuImage&) = delete;

  VkImage Handle() const { return image; }
  const GpuImageDesc& Desc() const { return desc; }
  VkImageLayout Layout() const { return layout; }
  bool Fresh() const { return layout == VK_IMAGE_LAYOUT_UNDEFINED; }

  // Records a barrier that orders everything before it against everything
  // after it and moves the whole image to newLayout.
  void Transition(VkCommandBuffer commands, VkImageLayout newLayout);
  // Records a copy of mip 0, layer 0 into target, scaled with filter and
  // converted to its format as needed (a back buffer into a swap-chain
  // image).
  void BlitTo(VkCommandBuffer commands, GpuImage& target, VkFilter filter = VK_FILTER_NEAREST);
  // Records the mips of range after its first, each filtered linearly from
  // the one before it (one blit a mip, for all of range's layers). The
  // image ends in TRANSFER_DST_OPTIMAL, where the next use moves it from.
  void GenerateMips(VkCommandBuffer commands, const VkImageSubresourceRange& range);
  // Records the resolve of layer of this multisampled image into mip and
  // targetLayer of target, a single-sampled image of the same format.
  void ResolveTo(VkCommandBuffer commands, std::uint32_t layer, GpuImage& target, std::uint32_t mip,
                 std::uint32_t targetLayer);

private:
  GpuImage(const GpuDevice& device, const GpuImageDesc& desc) : device(device), desc(desc) {}

  const GpuDevice& device;
  GpuImageDesc desc;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  bool owned = true;
};

// A view of one mip level and a range of array layers of an image, as a
// render target or a depth-stencil target.
class GpuImageView : public GpuInUse {
public:
  static VkResult Create(const GpuDevice& device, std::shared_ptr<GpuImage> image, VkFormat format,
                         std::uint32_t mipLevel, std::uint32_t firstLayer, std::uint32_t layers,
                         std::shared_ptr<GpuImageView>* view);
  // A view for shaders to sample: range's aspect, mips and layers, of type.
  static VkResult CreateSampled(const GpuDevice& device, std::shared_ptr<GpuImage> image,
                                VkFormat format, VkImageViewType type,
                                const VkImageSubresourceRange& range,
                                std::shared_ptr<GpuImageView>* view);
  ~GpuImageView();
  GpuImageView(const GpuImageView&) = delete;
  GpuImageView& operator=(const GpuImageView&) = delete;

  VkImageView Handle() const { return view; }
  GpuImage& Image() const { return *image; }
  VkFormat Format() const { return format; }
  const VkImageSubresourceRange& Range() const { return range; }
  // The size of the viewed mip level.
  std::uint32_t Width() const { return width; }
  std::uint32_t Height() const { return height; }

private:
  GpuImageView(const GpuDevice& device, std::shared_ptr<GpuImage> image)
      : device(device), image(std::move(image)) {}

  const GpuDevice& device;
  std::shared_ptr<GpuImage> image;
  VkImageView view = VK_NULL_HANDLE;
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkImageSubresourceRange range{};
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
