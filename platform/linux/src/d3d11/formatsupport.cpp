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

}  // namespace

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
    if (!info->integer && (optimal & mipBlits) == mipBlits) {
      support |= D3D11_FORMAT_SUPPORT_MIP_AUTOGEN;
    }
  }
  if (depthTarget) support |= D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
  return support;
}
