#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

#include "gpuinuse.h"

class GpuDevice;

// A VkQueryPool of one type with a few slots, made once for a query object
// and reused by every issue of it. Held like a buffer's memory: the last
// owner hands it to GpuCommands::Release, which keeps it until the
// recording that last used it has run.
class GpuQueryPool : public GpuInUse {
public:
  static VkResult Create(const GpuDevice& device, VkQueryType type, std::uint32_t count,
                         std::shared_ptr<GpuQueryPool>* pool);
  ~GpuQueryPool();
  GpuQueryPool(const GpuQueryPool&) = delete;
  GpuQueryPool& operator=(const GpuQueryPool&) = delete;

  VkQueryPool Handle() const { return pool; }
  std::uint32_t Count() const { return count; }
  // Reads slots [first, first + slots) of a recording that has run (or, with
  // wait, one that is submitted); false when Vulkan has no results.
  bool Read(std::uint32_t first, std::uint32_t slots, bool wait, std::uint64_t* values) const;

private:
  explicit GpuQueryPool(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  VkQueryPool pool = VK_NULL_HANDLE;
  std::uint32_t count = 0;
};
