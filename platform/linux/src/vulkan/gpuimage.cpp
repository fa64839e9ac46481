/*
 * Creates, wraps, copies and views 2-D Vulkan images. An image carries one current layout for all
 * its mips and layers: Transition moves the whole image and updates it, and the copying methods go
 * through it first, then leave their images in a transfer layout. That layout follows the order of
 * recording, so command buffers must be submitted in the order they were recorded. A view holds a
 * shared reference to its image, and both need their GpuDevice to outlive them.
 */
#include "gpuimage.h"

#include <algorithm>

#include "common/platformnew.h"
#include "gpudevice.h"

// Makes the image, then its memory, then binds the two. *image is set at the very end; on an
// earlier failure made goes out of scope and its destructor releases what exists so far.
VkResult GpuImage::Create(const GpuDevice& device, const GpuImageDesc& desc,
                          std::shared_ptr<GpuImage>* image) {
  image->reset();
  std::shared_ptr<GpuImage> made(new (OrNull) GpuImage(device, desc));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.flags = desc.flags;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = desc.format;
  info.extent = {desc.width, desc.height, 1};
  info.mipLevels = desc.mipLevels;
  info.arrayLayers = desc.arrayLayers;
  info.samples = desc.samples;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = desc.usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The contents start undefined, so the first use has to write or clear them.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkResult result = vkCreateImage(device.Device(), &info, nullptr, &made->image);
  if (result != VK_SUCCESS) {
    // The destructor tests this handle, so it must be null and not whatever a failed call left
    // behind.
    made->image = VK_NULL_HANDLE;
    return result;
  }
  VkMemoryRequirements requirements{};
  vkGetImageMemoryRequirements(device.Device(), made->image, &requirements);
  // Nothing is required and device-local is preferred, so an image can still land in other memory
  // where no permitted type is device-local.
  result =
      device.Allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &made->memory, nullptr);
  if (result != VK_SUCCESS) {
    made->memory = VK_NULL_HANDLE;
    return result;
  }
  // Offset 0, as each image has an allocation of its own.
  result = vkBindImageMemory(device.Device(), made->image, made->memory, 0);
  if (result != VK_SUCCESS) {
    return result;
  }
  *image = std::move(made);
  return VK_SUCCESS;
}

// Puts a GpuImage around a handle that belongs to someone else. The layout must be the one the
// image is really in, because the next Transition names it as the old layout. Null means out of
// memory.
std::shared_ptr<GpuImage> GpuImage::Wrap(const GpuDevice& device, const GpuImageDesc& desc,
                                         VkImage handle, VkImageLayout layout) {
  std::shared_ptr<GpuImage> made(new (OrNull) GpuImage(device, desc));
  if (made == nullptr) {
    return nullptr;
  }
  made->image = handle;
  made->layout = layout;
  // Keeps the destructor from destroying the handle; its owner must keep it alive while this
  // object is in use.
  made->owned = false;
  return made;
}

// The image goes before the memory it is bound to. The GPU must be done with both, as nothing here
// waits for it.
GpuImage::~GpuImage() {
  if (owned && image != VK_NULL_HANDLE) {
    vkDestroyImage(device.Device(), image, nullptr);
  }
  if (memory != VK_NULL_HANDLE) {
    vkFreeMemory(device.Device(), memory, nullptr);
  }
}

[[gnu::hot]] void GpuImage::Transition(VkCommandBuffer commands, VkImageLayout newLayout) {
  // One heavy barrier per transition keeps the rules simple; the few images
  // of a frame make its cost negligible.
  VkImageMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  barrier.srcAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  // Recorded even when old and new layout are equal. Such a call still orders earlier writes
  // before later reads, so skipping it as redundant would lose that.
  barrier.oldLayout = layout;
  barrier.newLayout = newLayout;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  // Covers all mips and layers, which is what lets a single layout member describe the image.
  barrier.subresourceRange = {desc.aspects, 0, desc.mipLevels, 0, desc.arrayLayers};
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
  layout = newLayout;
}

// Scales the first mip and layer of this image over the whole first mip of target. Target must be
// another image, as one image cannot be in both layouts here.
void GpuImage::BlitTo(VkCommandBuffer commands, GpuImage& target, VkFilter filter) {
  Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  target.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkImageBlit region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  // Offset 0 stays at the origin from region{}, so the two corners span the full image.
  region.srcOffsets[1] = {static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height), 1};
  region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.dstOffsets[1] = {static_cast<int32_t>(target.desc.width),
                          static_cast<int32_t>(target.desc.height), 1};
  vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target.image,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, filter);
}

// Fills each mip of the range from the one above it, for all layers of the range at once. Mip
// layouts differ inside this method and agree again at its end.
void GpuImage::GenerateMips(VkCommandBuffer commands, const VkImageSubresourceRange& range) {
  // Everything before (draws into the first mip, uploads) is done first.
  Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkImageMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, range.baseArrayLayer,
                              range.layerCount};
  // levelCount must be a real count of at least 1, not VK_REMAINING_MIP_LEVELS. With base 0 and
  // count 3, last is 2 and the loop blits 0 to 1, then 1 to 2; with count 1 it does nothing.
  const std::uint32_t last = range.baseMipLevel + range.levelCount - 1;
  for (std::uint32_t mip = range.baseMipLevel + 1; mip <= last; ++mip) {
    // The mip above, just written (or the first, as it was), becomes the
    // blit's source.
    barrier.subresourceRange.baseMipLevel = mip - 1;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    // Makes the previous blit's write visible to this one's read. Without it the next mip could be
    // built from unfinished texels.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         0, 0, nullptr, 0, nullptr, 1, &barrier);
    VkImageBlit region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip - 1, range.baseArrayLayer,
                             range.layerCount};
    // Sizes halve rounding down and stop at 1: a 5x3 image has mips of 2x1 and 1x1. Without the
    // max, 3 >> 2 would give a height of 0.
    region.srcOffsets[1] = {static_cast<int32_t>(std::max(1u, desc.width >> (mip - 1))),
                            static_cast<int32_t>(std::max(1u, desc.height >> (mip - 1))), 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, range.baseArrayLayer,
                             range.layerCount};
    region.dstOffsets[1] = {static_cast<int32_t>(std::max(1u, desc.width >> mip)),
                            static_cast<int32_t>(std::max(1u, desc.height >> mip)), 1};
    vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_LINEAR);
  }
  // Skipped when no blit ran, since a barrier over 0 levels is not valid.
  if (last > range.baseMipLevel) {
    // The sources go back to the one layout the whole image is known in,
    // after their reads.
    barrier.subresourceRange.baseMipLevel = range.baseMipLevel;
    // Takes in all mips but the last, which was never a source and is still a transfer
    // destination. In the example of three levels these are 0 and 1. Afterwards the image matches
    // its layout member again, which these barriers did not touch.
    barrier.subresourceRange.levelCount = last - range.baseMipLevel;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         0, 0, nullptr, 0, nullptr, 1, &barrier);
  }
}

// Averages the samples of one layer into a chosen mip and layer of target. This image must be
// multisampled and target single-sampled, as vkCmdResolveImage demands.
void GpuImage::ResolveTo(VkCommandBuffer commands, std::uint32_t layer, GpuImage& target,
                         std::uint32_t mip, std::uint32_t targetLayer) {
  Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  target.Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkImageResolve region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, layer, 1};
  region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, targetLayer, 1};
  // The size is that of this image, so the chosen mip of target must be at least as large; a
  // resolve does not scale.
  region.extent = {desc.width, desc.height, 1};
  vkCmdResolveImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target.image,
                    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

// Makes a view of one mip and a run of layers, with the aspects of the image itself.
VkResult GpuImageView::Create(const GpuDevice& device, std::shared_ptr<GpuImage> image,
                              VkFormat format, std::uint32_t mipLevel, std::uint32_t firstLayer,
                              std::uint32_t layers, std::shared_ptr<GpuImageView>* view) {
  view->reset();
  // The view takes over the reference, so the image lives at least as long. The parameter is empty
  // after this, hence made->image below.
  std::shared_ptr<GpuImageView> made(new (OrNull) GpuImageView(device, std::move(image)));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  made->format = format;
  made->range = {made->image->Desc().aspects, mipLevel, 1, firstLayer, layers};
  // The size of the viewed mip, at least 1: for a 256x16 image, mip 5 is 8x1.
  made->width = std::max(1u, made->image->Desc().width >> mipLevel);
  made->height = std::max(1u, made->image->Desc().height >> mipLevel);
  VkImageViewCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  info.image = made->image->Handle();
  // More than one layer needs the array type; a plain 2-D view may cover just one.
  info.viewType = layers > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  info.subresourceRange = made->range;
  VkResult result = vkCreateImageView(device.Device(), &info, nullptr, &made->view);
  if (result != VK_SUCCESS) {
    made->view = VK_NULL_HANDLE;
    return result;
  }
  *view = std::move(made);
  return VK_SUCCESS;
}

// Differs from Create in that the caller chooses the view type and the range, so it can span
// several mips or be a cube. The aspects also come from the range: to sample a depth-stencil image
// it must name depth or stencil, not both.
VkResult GpuImageView::CreateSampled(const GpuDevice& device, std::shared_ptr<GpuImage> image,
                                     VkFormat format, VkImageViewType type,
                                     const VkImageSubresourceRange& range,
                                     std::shared_ptr<GpuImageView>* view) {
  view->reset();
  std::shared_ptr<GpuImageView> made(new (OrNull) GpuImageView(device, std::move(image)));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  made->format = format;
  made->range = range;
  // The size of the first mip in the range, not of the whole image.
  made->width = std::max(1u, made->image->Desc().width >> range.baseMipLevel);
  made->height = std::max(1u, made->image->Desc().height >> range.baseMipLevel);
  VkImageViewCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  info.image = made->image->Handle();
  info.viewType = type;
  info.format = format;
  info.subresourceRange = range;
  VkResult result = vkCreateImageView(device.Device(), &info, nullptr, &made->view);
  if (result != VK_SUCCESS) {
    made->view = VK_NULL_HANDLE;
    return result;
  }
  *view = std::move(made);
  return VK_SUCCESS;
}

// The view is destroyed in the body, before the members go and with them the reference that keeps
// the image alive.
GpuImageView::~GpuImageView() {
  if (view != VK_NULL_HANDLE) {
    vkDestroyImageView(device.Device(), view, nullptr);
  }
}
