/*
 * Forwards to ValidationLog and GpuDevice, except that ValidationAvailable searches the Vulkan
 * loader's layer list itself.
 */
#include <platformtest/validationseam.h>

#include <cstring>
#include <vector>

#include <vulkan/vulkan.h>

#include "vulkan/gpudevice.h"
#include "vulkan/validationlog.h"

namespace platformtest {

long ValidationMessageCount() {
  return ValidationLog::Count();
}

bool ValidationAvailable() {
  uint32_t count = 0;
  // With a null array the call only reports how many layers there are, which sizes the vector for
  // the second call to fill.
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  for (const VkLayerProperties& layer : layers) {
    if (std::strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0) {
      return true;
    }
  }
  return false;
}

void UseDepthStencilFallback(bool fallback) {
  GpuDevice::UseDepthStencilFallback(fallback);
}

void StartVulkanAhead() {
  GpuDevice::StartAhead();
}

}  // namespace platformtest
