#pragma once

#include <cstdint>

#include <vulkan/vulkan.h>

// The pipeline layout both the draws and the present's copy use: one set of
// push descriptors. On failure what was made stays in the outputs (the other
// is VK_NULL_HANDLE) for the caller's destructor to release.
VkResult MakePushDescriptorLayout(VkDevice device, const VkDescriptorSetLayoutBinding* bindings,
                                  std::uint32_t bindingCount, VkDescriptorSetLayout* setLayout,
                                  VkPipelineLayout* layout);

// A shader module of SPIR-V words; size in bytes.
VkResult MakeShaderModule(VkDevice device, const std::uint32_t* words, std::size_t size,
                          VkShaderModule* module);
