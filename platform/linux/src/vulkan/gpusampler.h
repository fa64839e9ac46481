#pragma once

#include <memory>

#include <vulkan/vulkan.h>

#include "gpuinuse.h"

class GpuDevice;

// A Vulkan sampler. Draws use it without a reference (see GpuInUse).
class GpuSampler : public GpuInUse {
public:
  // info's custom border colour, if any, is chained on its pNext.
  static VkResult Create(const GpuDevice& device, const VkSamplerCreateInfo& info,
                         std::shared_ptr<GpuSampler>* sampler);
  ~GpuSampler();
  GpuSampler(const GpuSampler&) = delete;
  GpuSampler& operator=(const GpuSampler&) = delete;

  VkSampler Handle() const { return sampler; }

private:
  explicit GpuSampler(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  VkSampler sampler = VK_NULL_HANDLE;
};
