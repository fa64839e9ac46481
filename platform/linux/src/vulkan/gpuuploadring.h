#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

class GpuBuffer;
class GpuCommands;
class GpuDevice;

// Fresh host-visible memory on every request, for buffers rewritten with a
// discard-map and for upload staging. Requests are carved from large chunks;
// a chunk is reused once no buffer still refers to it and the GPU has run
// every recording that read from it, so a discard never waits for the GPU.
class GpuUploadRing {
public:
  struct Chunk;
  struct Allocation {
    std::shared_ptr<Chunk> chunk;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    std::uint8_t* data = nullptr;
  };

  GpuUploadRing(const GpuDevice& device, GpuCommands& commands);
  ~GpuUploadRing();
  GpuUploadRing(const GpuUploadRing&) = delete;
  GpuUploadRing& operator=(const GpuUploadRing&) = delete;

  VkResult Allocate(VkDeviceSize size, Allocation* allocation);
  // Notes that the open recording reads the allocation.
  void MarkUsed(const Allocation& allocation);

private:
  const GpuDevice& device;
  GpuCommands& commands;
  VkDeviceSize alignment = 256;
  std::vector<std::shared_ptr<Chunk>> chunks;
  std::shared_ptr<Chunk> open;
};
