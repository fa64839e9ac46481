#pragma once

#include <vulkan/vulkan.h>

// Counts the messages the Vulkan validation layer reports, so that tests can
// treat any of them as a failure. Each message also goes to stderr.
class ValidationLog {
public:
  static VKAPI_ATTR VkBool32 VKAPI_CALL Callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                 VkDebugUtilsMessageTypeFlagsEXT types,
                                                 const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                 void* user);
  static long Count();
};
