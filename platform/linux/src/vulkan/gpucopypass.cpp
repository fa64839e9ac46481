#include "gpucopypass.h"

#include <cstdint>

#include "../common/platformnew.h"
#include "gpudevice.h"
#include "gpuimage.h"
#include "gpulayouts.h"

namespace {

// SPIR-V of shaders/copy.vert and shaders/copy.frag, made by the build.
#include "copyvert.h"
#include "copyfrag.h"

}  // namespace

VkResult GpuCopyPass::Create(const GpuDevice& device, VkFormat targetFormat,
                             std::unique_ptr<GpuCopyPass>* pass) {
  pass->reset();
  std::unique_ptr<GpuCopyPass> made(new (OrNull) GpuCopyPass(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkDevice handle = device.Device();

  VkSamplerCreateInfo samplerInfo{};
  samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  samplerInfo.magFilter = VK_FILTER_NEAREST;
  samplerInfo.minFilter = VK_FILTER_NEAREST;
  samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  VkResult result = vkCreateSampler(handle, &samplerInfo, nullptr, &made->sampler);
  if (result != VK_SUCCESS) {
    made->sampler = VK_NULL_HANDLE;
    return result;
  }

  VkDescriptorSetLayoutBinding binding{};
  binding.binding = 0;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
  result = MakePushDescriptorLayout(handle, &binding, 1, &made->setLayout, &made->layout);
  if (result != VK_SUCCESS) {
    return result;
  }

  VkShaderModule vertex = VK_NULL_HANDLE, fragment = VK_NULL_HANDLE;
  result = MakeShaderModule(handle, CopyVertexWords, sizeof(CopyVertexWords), &vertex);
  if (result == VK_SUCCESS) {
    result = MakeShaderModule(handle, CopyFragmentWords, sizeof(CopyFragmentWords), &fragment);
  }
  if (result == VK_SUCCESS) {
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = "main";
    stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    stages[1].pName = "main";
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewportState{};
    viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewportState.viewportCount = 1;
    viewportState.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blendAttachment{};
    blendAttachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                     VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;
    VkPipelineRenderingCreateInfo rendering{};
    rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &targetFormat;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = made->layout;
    result = vkCreateGraphicsPipelines(handle, VK_NULL_HANDLE, 1, &info, nullptr, &made->pipeline);
    if (result != VK_SUCCESS) {
      made->pipeline = VK_NULL_HANDLE;
    }
  }
  // The pipeline keeps what it needs of its modules.
  if (vertex != VK_NULL_HANDLE) vkDestroyShaderModule(handle, vertex, nullptr);
  if (fragment != VK_NULL_HANDLE) vkDestroyShaderModule(handle, fragment, nullptr);
  if (result != VK_SUCCESS) {
    return result;
  }
  *pass = std::move(made);
  return VK_SUCCESS;
}

GpuCopyPass::~GpuCopyPass() {
  VkDevice handle = device.Device();
  if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(handle, pipeline, nullptr);
  if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(handle, layout, nullptr);
  if (setLayout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(handle, setLayout, nullptr);
  if (sampler != VK_NULL_HANDLE) vkDestroySampler(handle, sampler, nullptr);
}

void GpuCopyPass::Record(VkCommandBuffer commands, const GpuImageView& source,
                         const GpuImageView& target) {
  source.Image().Transition(commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  target.Image().Transition(commands, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  const VkExtent2D extent{target.Width(), target.Height()};

  VkRenderingAttachmentInfo color{};
  color.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  color.imageView = target.Handle();
  color.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  color.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  VkRenderingInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
  rendering.renderArea = {{0, 0}, extent};
  rendering.layerCount = 1;
  rendering.colorAttachmentCount = 1;
  rendering.pColorAttachments = &color;
  device.CmdBeginRendering(commands, &rendering);

  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  VkViewport viewport{0.0f, 0.0f, static_cast<float>(extent.width),
                      static_cast<float>(extent.height), 0.0f, 1.0f};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  VkRect2D scissor{{0, 0}, extent};
  vkCmdSetScissor(commands, 0, 1, &scissor);
  VkDescriptorImageInfo image{};
  image.sampler = sampler;
  image.imageView = source.Handle();
  image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  VkWriteDescriptorSet write{};
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstBinding = 0;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  write.pImageInfo = &image;
  device.CmdPushDescriptorSet(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &write);
  vkCmdDraw(commands, 3, 1, 0, 0);
  device.CmdEndRendering(commands);
}
