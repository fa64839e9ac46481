/*
 * Makes a buffer in steps that build on each other: create it, allocate memory to its
 * requirements, bind the two, and map the memory if the host can reach it. The caller gets the
 * buffer only after the last step; an early return leaves the destructor to free what exists.
 */
#include "gpubuffer.h"

#include "common/platformnew.h"
#include "gpudevice.h"

VkResult GpuBuffer::Create(const GpuDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                           bool hostVisible, std::shared_ptr<GpuBuffer>* buffer) {
  buffer->reset();
  std::shared_ptr<GpuBuffer> made(new (OrNull) GpuBuffer(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  made->size = size;
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkResult result = vkCreateBuffer(device.Device(), &info, nullptr, &made->buffer);
  if (result != VK_SUCCESS) {
    // The destructor destroys whatever is not null, so a failed call must leave null here.
    made->buffer = VK_NULL_HANDLE;
    return result;
  }
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(device.Device(), made->buffer, &requirements);
  const VkMemoryPropertyFlags required =
      hostVisible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT : 0;
  // Only a wish, unlike required: cached memory makes host reads fast, device-local memory suits
  // the GPU. The mapping below goes by got, not by hostVisible.
  const VkMemoryPropertyFlags preferred =
      hostVisible ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  VkMemoryPropertyFlags got = 0;
  result = device.Allocate(requirements, required, preferred, &made->memory, &got);
  if (result != VK_SUCCESS) {
    made->memory = VK_NULL_HANDLE;
    return result;
  }
  result = vkBindBufferMemory(device.Device(), made->buffer, made->memory, 0);
  if (result != VK_SUCCESS) {
    return result;
  }
  // Memory that happens to be host-visible is mapped too: uploads then need
  // no copy on the GPU.
  if ((got & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) && (got & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT)) {
    void* pointer = nullptr;
    result = vkMapMemory(device.Device(), made->memory, 0, VK_WHOLE_SIZE, 0, &pointer);
    if (result != VK_SUCCESS) {
      return result;
    }
    made->mapped = static_cast<std::uint8_t*>(pointer);
  }
  *buffer = std::move(made);
  return VK_SUCCESS;
}

GpuBuffer::~GpuBuffer() {
  // The buffer goes before the memory it is bound to. Freeing the memory also ends its mapping, so
  // there is no unmap call.
  if (buffer != VK_NULL_HANDLE) {
    vkDestroyBuffer(device.Device(), buffer, nullptr);
  }
  if (memory != VK_NULL_HANDLE) {
    vkFreeMemory(device.Device(), memory, nullptr);
  }
}
