/*
 * Records command buffers, submits them to the queue and reuses them once the GPU has run them.
 * Current and Setup open recordings on demand, Submit sends them with a fence under the next
 * serial, and Poll or Finish retires them, which hands buffers, fences and lists back to the
 * spares. Lifetimes rest on two serials: an object whose lastUse is above completedSerial may
 * still be in use and is held until a retired submission catches up with it.
 */
#include "gpucommands.h"

#include "common/platformnew.h"
#include "gpudevice.h"

VkResult GpuCommands::Create(const GpuDevice& device, std::unique_ptr<GpuCommands>* commands) {
  commands->reset();
  std::unique_ptr<GpuCommands> made(new (OrNull) GpuCommands(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkCommandPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // Lets a single buffer be reset by beginning it again, which the reuse of retired buffers relies
  // on.
  info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  info.queueFamilyIndex = device.QueueFamily();
  VkResult result = vkCreateCommandPool(device.Device(), &info, nullptr, &made->pool);
  if (result != VK_SUCCESS) {
    made->pool = VK_NULL_HANDLE;
    return result;
  }
  // Room for what a program keeps in flight, made once: submitting and
  // retiring then allocate nothing, and cannot fail half-way through.
  const std::size_t inFlight = 32;
  made->running.reserve(inFlight);
  made->spareKeptLists.reserve(inFlight);
  made->spareCommands.reserve(inFlight);
  made->spareFences.reserve(inFlight);
  *commands = std::move(made);
  return VK_SUCCESS;
}

GpuCommands::~GpuCommands() {
  // The wait comes first so that Poll finds the fences signalled and no object is dropped while
  // the GPU still uses it.
  vkDeviceWaitIdle(device.Device());
  Poll();
  kept.clear();
  // A recording that is still open will never run. Counting its serial as completed lets
  // ReleaseRun drop the objects held for it.
  completedSerial = nextSerial;
  ReleaseRun();
  for (VkFence fence : spareFences) {
    vkDestroyFence(device.Device(), fence, nullptr);
  }
  if (pool != VK_NULL_HANDLE) {
    vkDestroyCommandPool(device.Device(), pool, nullptr);
  }
}

void GpuCommands::WritesBeforeWhatFollows(VkCommandBuffer commands) {
  VkMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask =
      VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT | VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       VK_PIPELINE_STAGE_ALL_COMMANDS_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                       &barrier, 0, nullptr, 0, nullptr);
}

[[gnu::hot]] VkCommandBuffer GpuCommands::Current() {
  if (current == VK_NULL_HANDLE) {
    current = Begin();
  }
  return current;
}

VkCommandBuffer GpuCommands::Setup() {
  if (setup == VK_NULL_HANDLE) {
    setup = Begin();
  }
  return setup;
}

[[gnu::hot]] VkCommandBuffer GpuCommands::Begin() {
  // Retiring first may free a buffer for reuse, so that a new one is allocated only when none is
  // spare.
  Poll();
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (!spareCommands.empty()) {
    commands = spareCommands.back();
    spareCommands.pop_back();
  } else {
    VkCommandBufferAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    info.commandPool = pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    if (vkAllocateCommandBuffers(device.Device(), &info, &commands) != VK_SUCCESS) {
      return VK_NULL_HANDLE;
    }
  }
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (vkBeginCommandBuffer(commands, &begin) != VK_SUCCESS) {
    spareCommands.push_back(commands);
    return VK_NULL_HANDLE;
  }
  return commands;
}

void GpuCommands::Keep(std::shared_ptr<void> object) {
  kept.push_back(std::move(object));
}

[[gnu::hot]] void GpuCommands::Release(std::shared_ptr<GpuInUse> object) noexcept {
  // Another owner still has it and will let go of it here too.
  if (object == nullptr || object.use_count() > 1 || object->lastUse <= completedSerial) {
    return;
  }
  // The object holds a reference to itself and is linked through its own nextHeld, which is why
  // nothing is allocated. With completedSerial 4, an object last used in 5 joins the list, while
  // one last used in 4 goes when this call returns.
  GpuInUse* kept = object.get();
  kept->heldUntilRun = std::move(object);
  kept->nextHeld = held;
  held = kept;
}

[[gnu::hot]] void GpuCommands::ReleaseRun() noexcept {
  // link is the pointer that leads to the object, either held or the nextHeld of the one before,
  // so the first object is unlinked like the others.
  GpuInUse** link = &held;
  while (*link != nullptr) {
    GpuInUse* object = *link;
    if (object->lastUse > completedSerial) {
      link = &object->nextHeld;
      continue;
    }
    *link = object->nextHeld;
    object->nextHeld = nullptr;
    // Takes over the object's reference to itself. If it is the last one, the object dies at the
    // end of this pass, already off the list.
    std::shared_ptr<GpuInUse> last = std::move(object->heldUntilRun);
  }
}

[[gnu::hot]] VkResult GpuCommands::Submit(const GpuSubmitSync* sync) {
  const bool needSemaphores =
      sync != nullptr && (sync->wait != VK_NULL_HANDLE || sync->signal != VK_NULL_HANDLE);
  if (current == VK_NULL_HANDLE && setup == VK_NULL_HANDLE && !needSemaphores) {
    return VK_SUCCESS;
  }
  Submission submission{nextSerial, {VK_NULL_HANDLE, VK_NULL_HANDLE}, 0, VK_NULL_HANDLE, {}};
  if (setup != VK_NULL_HANDLE) {
    submission.commands[submission.commandCount++] = setup;
    setup = VK_NULL_HANDLE;
  }
  // A setup recording alone is sent as it is. Semaphores open a recording even if there is nothing
  // to draw, because something has to be submitted to wait on and signal them.
  if (current != VK_NULL_HANDLE || needSemaphores || submission.commandCount == 0) {
    if (Current() == VK_NULL_HANDLE) {
      // Hands back the setup recording, which this submission has already taken.
      Recycle(submission);
      return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
    submission.commands[submission.commandCount++] = current;
    current = VK_NULL_HANDLE;
  }
  VkResult result = VK_SUCCESS;
  for (std::uint32_t i = 0; i < submission.commandCount && result == VK_SUCCESS; ++i) {
    result = vkEndCommandBuffer(submission.commands[i]);
  }
  if (result == VK_SUCCESS) {
    if (!spareFences.empty()) {
      submission.fence = spareFences.back();
      spareFences.pop_back();
    } else {
      VkFenceCreateInfo info{};
      info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
      result = vkCreateFence(device.Device(), &info, nullptr, &submission.fence);
    }
  }
  if (result != VK_SUCCESS) {
    Recycle(submission);
    return result;
  }
  VkSubmitInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  info.commandBufferCount = submission.commandCount;
  info.pCommandBuffers = submission.commands;
  if (sync != nullptr && sync->wait != VK_NULL_HANDLE) {
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &sync->wait;
    info.pWaitDstStageMask = &sync->waitStage;
  }
  if (sync != nullptr && sync->signal != VK_NULL_HANDLE) {
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &sync->signal;
  }
  result = vkQueueSubmit(device.Queue(), 1, &info, submission.fence);
  // Most recordings keep nothing: their list stays for the next one.
  if (!kept.empty()) {
    submission.kept = std::move(kept);
    // A moved-from vector has no promised contents, so it is emptied before use. A spare list, if
    // there is one, then brings its storage along.
    kept.clear();
    if (!spareKeptLists.empty()) {
      kept = std::move(spareKeptLists.back());
      spareKeptLists.pop_back();
    }
  }
  running.push_back(std::move(submission));
  // A failed submission uses up its serial too. Objects marked with it are released once a later
  // serial completes.
  ++nextSerial;
  if (result != VK_SUCCESS) {
    // Nothing will signal the fence: wait for the rest, then drop it all.
    vkQueueWaitIdle(device.Queue());
    // Poll would stop for good at a fence that never signals, so the entry leaves running first.
    // The objects it kept go at the end of this block, after the queue has become idle.
    Submission failed = std::move(running.back());
    running.pop_back();
    vkDestroyFence(device.Device(), failed.fence, nullptr);
    failed.fence = VK_NULL_HANDLE;
    Recycle(failed);
    Poll();
  }
  return result;
}

void GpuCommands::Recycle(Submission& unsent) {
  for (std::uint32_t i = 0; i < unsent.commandCount; ++i) {
    // Unlike a retired buffer, this one may still be recording, and Vulkan forbids beginning such
    // a buffer again without a reset.
    vkResetCommandBuffer(unsent.commands[i], 0);
    spareCommands.push_back(unsent.commands[i]);
  }
  unsent.commandCount = 0;
  kept.clear();
}

[[gnu::hot]] VkResult GpuCommands::Finish() {
  VkResult result = Submit();
  bool allDone = true;
  // Waits for the others even after one wait fails, and returns the first error. After a failure
  // Poll asks each fence itself, so only work known to be done is retired.
  for (Submission& submission : running) {
    VkResult waited = vkWaitForFences(device.Device(), 1, &submission.fence, VK_TRUE, UINT64_MAX);
    if (waited != VK_SUCCESS) {
      allDone = false;
      if (result == VK_SUCCESS) {
        result = waited;
      }
    }
  }
  if (!allDone) {
    Poll();
    return result;
  }
  // Every fence has signalled: no need to ask each again.
  for (Submission& submission : running) {
    Retire(submission);
  }
  running.clear();
  ReleaseRun();
  return result;
}

[[gnu::hot]] void GpuCommands::Poll() {
  std::size_t retired = 0;
  // Stops at the first fence that has not signalled, so completedSerial covers every serial below
  // it. If 5, 6 and 8 are done but 7 still runs, 5 and 6 retire and completedSerial becomes 6.
  while (retired < running.size() &&
         vkGetFenceStatus(device.Device(), running[retired].fence) == VK_SUCCESS) {
    Retire(running[retired]);
    ++retired;
  }
  running.erase(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(retired));
  if (retired > 0) {
    ReleaseRun();
  }
}

// Callers go from oldest to newest, because the serial is stored without comparing it. ReleaseRun
// must follow to let go of the held objects.
[[gnu::hot]] void GpuCommands::Retire(Submission& submission) {
  // A fence must be unsignalled when it is submitted again.
  vkResetFences(device.Device(), 1, &submission.fence);
  spareFences.push_back(submission.fence);
  // Not reset here: beginning it again resets it (the pool allows that),
  // and the driver then frees its old commands right before it records
  // new ones, in the memory they have just left.
  for (std::uint32_t i = 0; i < submission.commandCount; ++i) {
    spareCommands.push_back(submission.commands[i]);
  }
  // A list without storage is not worth keeping. Clearing the others drops their objects but
  // leaves the capacity for a later recording.
  if (submission.kept.capacity() > 0) {
    submission.kept.clear();
    spareKeptLists.push_back(std::move(submission.kept));
  }
  completedSerial = submission.serial;
}
