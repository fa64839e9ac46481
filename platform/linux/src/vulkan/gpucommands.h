#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "gpuinuse.h"

class GpuDevice;

// Semaphores that a submission waits on and signals: what presenting a
// swap-chain image needs around the frame's commands.
struct GpuSubmitSync {
  VkSemaphore wait = VK_NULL_HANDLE;
  // Everything waits: a frame's first use of its image may be a clear or a
  // copy, not only colour output.
  VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
  VkSemaphore signal = VK_NULL_HANDLE;
};

// The command stream of one queue: a recording that opens on demand, and the
// submissions still running on the GPU. Each recording has a serial; objects
// it uses are kept alive until its fence has signalled. Beside the recording
// a setup recording may open, which the same submission runs first: for the
// first contents of new resources, which nothing recorded so far can use.
class GpuCommands {
public:
  static VkResult Create(const GpuDevice& device, std::unique_ptr<GpuCommands>* commands);
  ~GpuCommands();
  GpuCommands(const GpuCommands&) = delete;
  GpuCommands& operator=(const GpuCommands&) = delete;

  // Records a barrier after which what commands wrote (copies, clears) is
  // done before anything that follows reads or writes it, the host included.
  static void WritesBeforeWhatFollows(VkCommandBuffer commands);

  // The open recording, begun if there is none; null when Vulkan fails.
  VkCommandBuffer Current();
  // The open setup recording, begun if there is none; null when Vulkan
  // fails.
  VkCommandBuffer Setup();
  bool Recording() const { return current != VK_NULL_HANDLE; }
  // Keeps object alive until the open recording has run.
  void Keep(std::shared_ptr<void> object);
  // Lets go of object, or holds it until the recording its lastUse names has
  // run. Every owner of a GpuInUse lets go of it here, so that the last one
  // to do so finds it while it may still be in use. Allocates nothing.
  void Release(std::shared_ptr<GpuInUse> object) noexcept;

  // Ends and submits the open setup recording and recording (an empty one
  // when none is open and sync asks for semaphores).
  VkResult Submit(const GpuSubmitSync* sync = nullptr);
  // Submits, then waits until the GPU has run everything.
  VkResult Finish();
  // Retires the submissions whose fences have signalled.
  void Poll();

  std::uint64_t RecordingSerial() const { return nextSerial; }
  std::uint64_t CompletedSerial() const { return completedSerial; }

private:
  explicit GpuCommands(const GpuDevice& device) : device(device) {}

  struct Submission {
    std::uint64_t serial;
    // The setup recording, if there was one, then the recording.
    VkCommandBuffer commands[2];
    std::uint32_t commandCount;
    VkFence fence;
    std::vector<std::shared_ptr<void>> kept;
  };

  // A spare command buffer, begun; null when Vulkan fails.
  VkCommandBuffer Begin();
  void Retire(Submission& submission);
  // Lets go of the held objects whose recordings have run.
  void ReleaseRun() noexcept;
  // Hands back the command buffers of a submission that was never made,
  // and drops what the recording kept.
  void Recycle(Submission& unsent);

  const GpuDevice& device;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer current = VK_NULL_HANDLE;
  VkCommandBuffer setup = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<void>> kept;
  // Oldest first. Vectors rather than a deque, and the lists of kept objects
  // handed back when a submission retires: once they have grown to what a
  // frame needs, recording and submitting allocate nothing.
  std::vector<Submission> running;
  std::vector<std::vector<std::shared_ptr<void>>> spareKeptLists;
  std::vector<VkCommandBuffer> spareCommands;
  std::vector<VkFence> spareFences;
  GpuInUse* held = nullptr;
  std::uint64_t nextSerial = 1;
  std::uint64_t completedSerial = 0;
};
