/*
 * Keeps one process-wide count of validation and performance messages of warning severity or
 * above, which works because the severity bits grow with severity.
 */
#include "validationlog.h"

#include <atomic>
#include <cstdio>

namespace {
// Atomic because Vulkan may run the callback on whichever thread made the call.
std::atomic<long> messages{0};
}

VKAPI_ATTR VkBool32 VKAPI_CALL ValidationLog::Callback(
    VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types,
    const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  // The loader's own chatter (general messages) is not a fault of ours.
  const bool fault = (types & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                               VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT)) != 0 &&
                     severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
  if (fault) {
    ++messages;
    std::fprintf(stderr, "vulkan validation: %s\n", data->pMessage ? data->pMessage : "");
  }
  // VK_FALSE lets the Vulkan call that caused the message carry on.
  return VK_FALSE;
}

long ValidationLog::Count() {
  return messages.load();
}
