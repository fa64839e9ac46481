/*
 * Wraps the creation of a descriptor set layout with its pipeline layout, and of shader modules. A
 * failed call's undefined handle becomes null, so a destructor can tell what there is to release.
 */
#include "gpulayouts.h"

VkResult MakePushDescriptorLayout(VkDevice device, const VkDescriptorSetLayoutBinding* bindings,
                                  std::uint32_t bindingCount, VkDescriptorSetLayout* setLayout,
                                  VkPipelineLayout* layout) {
  *layout = VK_NULL_HANDLE;
  VkDescriptorSetLayoutCreateInfo setInfo{};
  setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  // With this flag the descriptors are recorded straight into the command buffer, and no set is
  // allocated from a pool.
  setInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
  setInfo.bindingCount = bindingCount;
  setInfo.pBindings = bindings;
  VkResult result = vkCreateDescriptorSetLayout(device, &setInfo, nullptr, setLayout);
  if (result != VK_SUCCESS) {
    *setLayout = VK_NULL_HANDLE;
    return result;
  }
  VkPipelineLayoutCreateInfo layoutInfo{};
  layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layoutInfo.setLayoutCount = 1;
  layoutInfo.pSetLayouts = setLayout;
  result = vkCreatePipelineLayout(device, &layoutInfo, nullptr, layout);
  if (result != VK_SUCCESS) {
    *layout = VK_NULL_HANDLE;
  }
  return result;
}

VkResult MakeShaderModule(VkDevice device, const std::uint32_t* words, std::size_t size,
                          VkShaderModule* module) {
  VkShaderModuleCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  // Vulkan counts bytes here and wants a multiple of 4: 100 words are a size of 400.
  info.codeSize = size;
  info.pCode = words;
  VkResult result = vkCreateShaderModule(device, &info, nullptr, module);
  if (result != VK_SUCCESS) {
    *module = VK_NULL_HANDLE;
  }
  return result;
}
