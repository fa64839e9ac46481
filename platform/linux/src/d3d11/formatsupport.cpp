/*
 * Answers Direct3D's format queries by combining two sources: the format table, which says what
 * the platform does with a format, and the Vulkan device, which says what the hardware can do.
 * FormatSupport gathers its bits from both and calls MultisampleQualityLevels for the multisample
 * ones. That in turn uses TargetImage to work out which image a multisampled target would be, so
 * that the device is asked about that image.
 */
#include "formatsupport.h"

#include <vulkan/vulkan.h>

#include "vulkan/gpudevice.h"
#include "formattable.h"

namespace {

// The formats a swap chain presents.
bool Displayable(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
         format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

// The Vulkan format and usage of a multisampled target of info.
bool TargetImage(const GpuDevice& gpu, const FormatInfo& info, VkFormat* vulkan,
                 VkImageUsageFlags* usage) {
  // A typeless format with a depth form is judged as a depth target: R32_TYPELESS is asked about
  // as D32_FLOAT. One without, such as R8G8B8A8_TYPELESS, keeps its own colour entry.
  const FormatInfo* stored = &info;
  if (info.typeless && DepthFormOf(info.format) != nullptr) {
    stored = DepthFormOf(info.format);
  }
  *usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  // View-only formats fail this test and are no colour targets either, so they end in false, as do
  // block-compressed and vertex-only formats.
  if (stored->depth && !stored->viewOnly) {
    *usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
  } else if (stored->colorTarget && stored->block == 1) {
    *usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  } else {
    return false;
  }
  *vulkan =
      stored->vulkan == VK_FORMAT_D24_UNORM_S8_UINT ? gpu.DepthStencilFormat() : stored->vulkan;
  return true;
}

}  // namespace

UINT MultisampleQualityLevels(const GpuDevice& gpu, DXGI_FORMAT format, UINT count) {
  const FormatInfo* info = LookupFormat(format);
  // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4, so 6
  // samples are refused.
  if (info == nullptr || count == 0 || count > D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT ||
      (count & (count - 1)) != 0) {
    return 0;
  }
  // Every format in the table has one level at a single sample, without asking the device.
  if (count == 1) {
    return 1;
  }
  VkFormat vulkan = VK_FORMAT_UNDEFINED;
  VkImageUsageFlags usage = 0;
  if (!TargetImage(gpu, *info, &vulkan, &usage)) {
    return 0;
  }
  // Creation flags can change which sample counts Vulkan allows, so the query includes the mutable
  // flag that typeless colour images carry.
  const VkImageCreateFlags flags =
      info->typeless && !info->depth ? VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT : 0;
  // Vulkan's sample count bits equal the counts themselves (4 samples is bit 4), so count serves
  // as the mask.
  return (gpu.SampleCounts(vulkan, usage, flags) & count) != 0 ? 1 : 0;
}

UINT FormatSupport(const GpuDevice& gpu, DXGI_FORMAT format) {
  const FormatInfo* info = LookupFormat(format);
  if (info == nullptr) return 0;
  // D24S8 is the device's depth-stencil format, which may be a stand-in.
  const VkFormat vulkan =
      format == DXGI_FORMAT_D24_UNORM_S8_UINT ? gpu.DepthStencilFormat() : info->vulkan;
  VkFormatProperties properties{};
  vkGetPhysicalDeviceFormatProperties(gpu.PhysicalDevice(), vulkan, &properties);
  const VkFormatFeatureFlags optimal = properties.optimalTilingFeatures;

  UINT support = 0;
  if (info->vertex && (properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT)) {
    support |= D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER;
  }
  if (format == DXGI_FORMAT_R16_UINT || format == DXGI_FORMAT_R32_UINT) {
    support |= D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER;
  }
  const bool colorTarget =
      info->colorTarget && (optimal & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) != 0;
  const bool depthTarget =
      info->depth && (optimal & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0;
  if (colorTarget || depthTarget) {
    support |= D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_MIP;
  }
  if (colorTarget) {
    // Staging textures of colour formats are mapped.
    support |= D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_CPU_LOCKABLE;
    if (!info->integer && (optimal & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT)) {
      support |= D3D11_FORMAT_SUPPORT_BLENDABLE;
    }
    if (Displayable(format)) support |= D3D11_FORMAT_SUPPORT_DISPLAY;
    // GenerateMips blits each mip from the one before, filtered.
    const VkFormatFeatureFlags mipBlits = VK_FORMAT_FEATURE_BLIT_SRC_BIT |
                                          VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                          VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    // All three features are needed at once, hence the comparison with the whole mask instead of a
    // test for any bit.
    if (!info->integer && (optimal & mipBlits) == mipBlits) {
      support |= D3D11_FORMAT_SUPPORT_MIP_AUTOGEN;
    }
  }
  if (depthTarget) support |= D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
  // Four samples decide the multisample bits; other counts are answered by
  // MultisampleQualityLevels.
  if ((colorTarget || depthTarget) && MultisampleQualityLevels(gpu, format, 4) != 0) {
    support |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET;
    // ResolveSubresource averages colours that are neither integers nor
    // depth.
    if (colorTarget && !info->integer) support |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
  }
  return support;
}
