/*
 * Creates and destroys a Vulkan query pool of one type and reads its results back as 64-bit
 * values.
 */
#include "gpuquerypool.h"

#include "common/platformnew.h"
#include "gpudevice.h"

VkResult GpuQueryPool::Create(const GpuDevice& device, VkQueryType type, std::uint32_t count,
                              std::shared_ptr<GpuQueryPool>* result) {
  result->reset();
  std::shared_ptr<GpuQueryPool> made(new (OrNull) GpuQueryPool(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkQueryPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
  info.queryType = type;
  info.queryCount = count;
  const VkResult created = vkCreateQueryPool(device.Device(), &info, nullptr, &made->pool);
  if (created != VK_SUCCESS) {
    // A failed create leaves the handle undefined; null makes the destructor, which runs as made
    // goes out of scope, skip the destroy.
    made->pool = VK_NULL_HANDLE;
    return created;
  }
  made->count = count;
  *result = std::move(made);
  return VK_SUCCESS;
}

GpuQueryPool::~GpuQueryPool() {
  if (pool != VK_NULL_HANDLE) {
    vkDestroyQueryPool(device.Device(), pool, nullptr);
  }
}

bool GpuQueryPool::Read(std::uint32_t first, std::uint32_t slots, bool wait,
                        std::uint64_t* values) const {
  const VkQueryResultFlags flags = VK_QUERY_RESULT_64_BIT | (wait ? VK_QUERY_RESULT_WAIT_BIT : 0);
  // Each slot takes one 8-byte value, so values needs room for slots of them: 2 slots fill 16
  // bytes. Without wait, VK_NOT_READY also comes back as false.
  return vkGetQueryPoolResults(device.Device(), pool, first, slots, slots * sizeof(std::uint64_t),
                               values, sizeof(std::uint64_t), flags) == VK_SUCCESS;
}
