#include "gpucommands.h"

#include "gpudevice.h"

VkResult GpuCommands::Create(const GpuDevice& device, std::unique_ptr<GpuCommands>* commands) {
  commands->reset();
  std::unique_ptr<GpuCommands> made(new GpuCommands(device));
  VkCommandPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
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
  vkDeviceWaitIdle(device.Device());
  Poll();
  kept.clear();
  for (VkFence fence : spareFences) {
    vkDestroyFence(device.Device(), fence, nullptr);
  }
  if (pool != VK_NULL_HANDLE) {
    vkDestroyCommandPool(device.Device(), pool, nullptr);
  }
}

VkCommandBuffer GpuCommands::Current() {
  if (current != VK_NULL_HANDLE) {
    return current;
  }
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
  current = commands;
  return current;
}

void GpuCommands::Keep(std::shared_ptr<void> object) { kept.push_back(std::move(object)); }

VkResult GpuCommands::Submit(const GpuSubmitSync* sync) {
  const bool needSemaphores =
      sync != nullptr && (sync->wait != VK_NULL_HANDLE || sync->signal != VK_NULL_HANDLE);
  if (current == VK_NULL_HANDLE && !needSemaphores) {
    return VK_SUCCESS;
  }
  if (Current() == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkCommandBuffer commands = current;
  current = VK_NULL_HANDLE;
  VkResult result = vkEndCommandBuffer(commands);
  if (result != VK_SUCCESS) {
    spareCommands.push_back(commands);
    kept.clear();
    return result;
  }
  VkFence fence = VK_NULL_HANDLE;
  if (!spareFences.empty()) {
    fence = spareFences.back();
    spareFences.pop_back();
  } else {
    VkFenceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    result = vkCreateFence(device.Device(), &info, nullptr, &fence);
    if (result != VK_SUCCESS) {
      spareCommands.push_back(commands);
      kept.clear();
      return result;
    }
  }
  VkSubmitInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  info.commandBufferCount = 1;
  info.pCommandBuffers = &commands;
  if (sync != nullptr && sync->wait != VK_NULL_HANDLE) {
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &sync->wait;
    info.pWaitDstStageMask = &sync->waitStage;
  }
  if (sync != nullptr && sync->signal != VK_NULL_HANDLE) {
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &sync->signal;
  }
  result = vkQueueSubmit(device.Queue(), 1, &info, fence);
  running.push_back(Submission{nextSerial, commands, fence, std::move(kept)});
  kept.clear();
  if (!spareKeptLists.empty()) {
    kept = std::move(spareKeptLists.back());
    spareKeptLists.pop_back();
  }
  ++nextSerial;
  if (result != VK_SUCCESS) {
    // Nothing will signal the fence: wait for the rest, then drop it all.
    vkQueueWaitIdle(device.Queue());
    Submission failed = std::move(running.back());
    running.pop_back();
    vkDestroyFence(device.Device(), failed.fence, nullptr);
    failed.fence = VK_NULL_HANDLE;
    spareCommands.push_back(failed.commands);
    Poll();
  }
  return result;
}

VkResult GpuCommands::Finish() {
  VkResult result = Submit();
  for (Submission& submission : running) {
    VkResult waited = vkWaitForFences(device.Device(), 1, &submission.fence, VK_TRUE, UINT64_MAX);
    if (waited != VK_SUCCESS && result == VK_SUCCESS) {
      result = waited;
    }
  }
  Poll();
  return result;
}

void GpuCommands::Poll() {
  std::size_t retired = 0;
  while (retired < running.size() &&
         vkGetFenceStatus(device.Device(), running[retired].fence) == VK_SUCCESS) {
    Retire(running[retired]);
    ++retired;
  }
  running.erase(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(retired));
}

void GpuCommands::Retire(Submission& submission) {
  vkResetFences(device.Device(), 1, &submission.fence);
  spareFences.push_back(submission.fence);
  vkResetCommandBuffer(submission.commands, 0);
  spareCommands.push_back(submission.commands);
  submission.kept.clear();
  if (submission.kept.capacity() > 0) {
    spareKeptLists.push_back(std::move(submission.kept));
  }
  completedSerial = submission.serial;
}
