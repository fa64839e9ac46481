/*
 * Wraps creation and destruction of a Vulkan sampler, handing out a shared owner only when
 * creation succeeds.
 */
#include "gpusampler.h"

#include "common/platformnew.h"
#include "gpudevice.h"

VkResult GpuSampler::Create(const GpuDevice& device, const VkSamplerCreateInfo& info,
                            std::shared_ptr<GpuSampler>* sampler) {
  sampler->reset();
  std::shared_ptr<GpuSampler> made(new (OrNull) GpuSampler(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkResult result = vkCreateSampler(device.Device(), &info, nullptr, &made->sampler);
  if (result != VK_SUCCESS) {
    // The destructor of made runs on this return and must find null, not whatever a failed create
    // left.
    made->sampler = VK_NULL_HANDLE;
    return result;
  }
  *sampler = std::move(made);
  return VK_SUCCESS;
}

GpuSampler::~GpuSampler() {
  if (sampler != VK_NULL_HANDLE) {
    vkDestroySampler(device.Device(), sampler, nullptr);
  }
}
