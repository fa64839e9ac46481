#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

#include "gpuinuse.h"

class GpuDevice;

// A VkBuffer with memory of its own. Host-visible buffers stay mapped for
// their whole life (coherent memory: no flushes needed).
class GpuBuffer : public GpuInUse {
public:
  static VkResult Create(const GpuDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                         bool hostVisible, std::shared_ptr<GpuBuffer>* buffer);
  ~GpuBuffer();
  GpuBuffer(const GpuBuffer&) = delete;
  GpuBuffer& operator=(const GpuBuffer&) = delete;

  VkBuffer Handle() const { return buffer; }
  VkDeviceSize Size() const { return size; }
  // Null unless the memory is host-visible.
  std::uint8_t* Mapped() const { return mapped; }

private:
  explicit GpuBuffer(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize size = 0;
  std::uint8_t* mapped = nullptr;
};
