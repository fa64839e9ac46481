#pragma once

#include <memory>

#include <vulkan/vulkan.h>

class GpuDevice;
class GpuImageView;

// Copies a colour image into one of the same size in another colour format
// by drawing it: one triangle over the target, each pixel fetched from the
// same place in the source. A blit does the same, but a software device
// (lavapipe) builds its blit shaders again for every new device, which cost
// a new device's first present more than the whole scene's drawing; this
// pipeline is small and made once for the target's format.
class GpuCopyPass {
public:
  static VkResult Create(const GpuDevice& device, VkFormat targetFormat,
                         std::unique_ptr<GpuCopyPass>* pass);
  ~GpuCopyPass();
  GpuCopyPass(const GpuCopyPass&) = delete;
  GpuCopyPass& operator=(const GpuCopyPass&) = delete;

  // Records the copy. source's image needs sampled usage, target's image
  // colour-attachment usage and the pass's format; both the same size.
  void Record(VkCommandBuffer commands, const GpuImageView& source, const GpuImageView& target);

private:
  explicit GpuCopyPass(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  VkSampler sampler = VK_NULL_HANDLE;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
};
