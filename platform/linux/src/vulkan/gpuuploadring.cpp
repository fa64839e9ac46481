/*
 * Hands out aligned pieces of mapped chunks, moving an offset forward through the open chunk until
 * a request no longer fits. It then reopens a chunk that is unreferenced and whose last recording
 * has completed, or makes a new one. Serials from the command recorder tell when a chunk was last
 * used.
 */
#include "gpuuploadring.h"

#include <algorithm>

#include "gpubuffer.h"
#include "gpucommands.h"
#include "gpudevice.h"

struct GpuUploadRing::Chunk {
  std::shared_ptr<GpuBuffer> buffer;
  VkDeviceSize used = 0;
  std::uint64_t lastUse = 0;
};

namespace {
const VkDeviceSize ChunkSize = 1 << 20;
}

GpuUploadRing::GpuUploadRing(const GpuDevice& device, GpuCommands& commands)
    : device(device), commands(commands) {
  const VkPhysicalDeviceLimits& limits = device.Properties().limits;
  alignment = std::max<VkDeviceSize>(
      {alignment, limits.minUniformBufferOffsetAlignment, limits.nonCoherentAtomSize});
}

GpuUploadRing::~GpuUploadRing() = default;

[[gnu::hot]] VkResult GpuUploadRing::Allocate(VkDeviceSize size, Allocation* allocation) {
  size = std::max<VkDeviceSize>(size, 1);
  // Rounds up to whole alignment steps: with alignment 256, a size of 300 becomes 555 / 256 * 256
  // = 512. Offsets therefore stay aligned from one piece to the next.
  const VkDeviceSize rounded = (size + alignment - 1) / alignment * alignment;
  if (!open || open->used + rounded > open->buffer->Size()) {
    // Drops the ring's second reference, without which the chunk just closed could never show a
    // use count of 1 below.
    open.reset();
    commands.Poll();
    for (const std::shared_ptr<Chunk>& chunk : chunks) {
      // Only this list holds it: no buffer's contents live there any more.
      const bool unreferenced = chunk.use_count() == 1;
      if (unreferenced && chunk->lastUse <= commands.CompletedSerial() &&
          chunk->buffer->Size() >= rounded) {
        chunk->used = 0;
        open = chunk;
        break;
      }
    }
    if (!open) {
      auto chunk = std::make_shared<Chunk>();
      const VkBufferUsageFlags usage =
          VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
          VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
          VK_BUFFER_USAGE_TRANSFER_DST_BIT;
      // A request above ChunkSize gets a chunk of its own rounded size.
      VkResult result =
          GpuBuffer::Create(device, std::max(ChunkSize, rounded), usage, true, &chunk->buffer);
      if (result != VK_SUCCESS) {
        return result;
      }
      chunks.push_back(chunk);
      open = chunk;
    }
  }
  allocation->chunk = open;
  allocation->buffer = open->buffer->Handle();
  allocation->offset = open->used;
  allocation->size = size;
  allocation->data = open->buffer->Mapped() + open->used;
  open->used += rounded;
  // Memory carved now may be read by the recording that is open now.
  open->lastUse = commands.RecordingSerial();
  return VK_SUCCESS;
}

void GpuUploadRing::MarkUsed(const Allocation& allocation) {
  if (allocation.chunk) {
    allocation.chunk->lastUse = commands.RecordingSerial();
  }
}
