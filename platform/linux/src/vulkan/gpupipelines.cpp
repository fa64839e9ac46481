#include "gpupipelines.h"

#include <atomic>
#include <cstring>

#include "common/platformnew.h"
#include "gpudevice.h"
#include "gpulayouts.h"

namespace {
std::atomic<std::uint64_t> nextShaderId{1};
}

VkResult GpuShader::Create(const GpuDevice& device, const std::vector<std::uint32_t>& words,
                           const std::string& entryPoint, std::shared_ptr<GpuShader>* shader) {
  shader->reset();
  std::shared_ptr<GpuShader> made(new (OrNull) GpuShader(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkResult result = MakeShaderModule(device.Device(), words.data(),
                                     words.size() * sizeof(std::uint32_t), &made->module);
  if (result != VK_SUCCESS) {
    return result;
  }
  made->entryPoint = entryPoint;
  made->id = nextShaderId++;
  *shader = std::move(made);
  return VK_SUCCESS;
}

GpuShader::~GpuShader() {
  if (module != VK_NULL_HANDLE) {
    vkDestroyShaderModule(device.Device(), module, nullptr);
  }
}

VkResult GpuPipelines::Create(const GpuDevice& device, std::unique_ptr<GpuPipelines>* pipelines) {
  pipelines->reset();
  std::unique_ptr<GpuPipelines> made(new (OrNull) GpuPipelines(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkDescriptorSetLayoutBinding bindings[2 * GpuUniformSlotsPerStage]{};
  for (std::uint32_t i = 0; i < 2 * GpuUniformSlotsPerStage; ++i) {
    bindings[i].binding = i;
    bindings[i].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    bindings[i].descriptorCount = 1;
    bindings[i].stageFlags =
        i < GpuFragmentUniformBase ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
  }
  VkResult result = MakePushDescriptorLayout(device.Device(), bindings, 2 * GpuUniformSlotsPerStage,
                                             &made->setLayout, &made->layout);
  if (result != VK_SUCCESS) {
    return result;
  }
  *pipelines = std::move(made);
  return VK_SUCCESS;
}

GpuPipelines::~GpuPipelines() {
  for (auto& entry : pipelines) {
    vkDestroyPipeline(device.Device(), entry.second, nullptr);
  }
  for (auto& entry : uniformTemplates) {
    vkDestroyDescriptorUpdateTemplate(device.Device(), entry.second, nullptr);
  }
  if (layout != VK_NULL_HANDLE) {
    vkDestroyPipelineLayout(device.Device(), layout, nullptr);
  }
  if (setLayout != VK_NULL_HANDLE) {
    vkDestroyDescriptorSetLayout(device.Device(), setLayout, nullptr);
  }
}

std::size_t GpuPipelines::KeyHash::operator()(const GpuPipelineKey& key) const {
  // FNV-1a over the key's 64-bit words.
  std::uint64_t words[sizeof(GpuPipelineKey) / 8];
  std::memcpy(words, &key, sizeof(words));
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint64_t word : words) {
    hash = (hash ^ word) * 1099511628211ull;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool GpuPipelines::KeyEqual::operator()(const GpuPipelineKey& a, const GpuPipelineKey& b) const {
  return std::memcmp(&a, &b, sizeof(GpuPipelineKey)) == 0;
}

VkResult GpuPipelines::UniformTemplate(std::uint32_t bindings, VkDescriptorUpdateTemplate* update) {
  auto found = uniformTemplates.find(bindings);
  if (found != uniformTemplates.end()) {
    *update = found->second;
    return VK_SUCCESS;
  }
  VkDescriptorUpdateTemplateEntry entries[2 * GpuUniformSlotsPerStage]{};
  std::uint32_t count = 0;
  for (std::uint32_t binding = 0; binding < 2 * GpuUniformSlotsPerStage; ++binding) {
    if (bindings & (1u << binding)) {
      entries[count].dstBinding = binding;
      entries[count].descriptorCount = 1;
      entries[count].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
      entries[count].offset = count * sizeof(VkDescriptorBufferInfo);
      entries[count].stride = sizeof(VkDescriptorBufferInfo);
      ++count;
    }
  }
  VkDescriptorUpdateTemplateCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_UPDATE_TEMPLATE_CREATE_INFO;
  info.descriptorUpdateEntryCount = count;
  info.pDescriptorUpdateEntries = entries;
  info.templateType = VK_DESCRIPTOR_UPDATE_TEMPLATE_TYPE_PUSH_DESCRIPTORS_KHR;
  info.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  info.pipelineLayout = layout;
  info.set = 0;
  VkResult result = vkCreateDescriptorUpdateTemplate(device.Device(), &info, nullptr, update);
  if (result != VK_SUCCESS) {
    *update = VK_NULL_HANDLE;
    return result;
  }
  try {
    uniformTemplates.emplace(bindings, *update);
  } catch (...) {
    vkDestroyDescriptorUpdateTemplate(device.Device(), *update, nullptr);
    *update = VK_NULL_HANDLE;
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  return VK_SUCCESS;
}

VkResult GpuPipelines::Get(const GpuPipelineKey& key, const GpuShader& vertex,
                           const GpuShader* fragment, VkPipeline* pipeline) {
  // Looked up when the bound state changes: nothing is allocated unless a
  // pipeline is made.
  auto found = pipelines.find(key);
  if (found != pipelines.end()) {
    *pipeline = found->second;
    return VK_SUCCESS;
  }
  VkResult result = Build(device, key, vertex, fragment, layout, pipeline);
  if (result != VK_SUCCESS) {
    return result;
  }
  try {
    pipelines.emplace(key, *pipeline);
  } catch (...) {
    // Out of memory for the table: the pipeline cannot be kept.
    vkDestroyPipeline(device.Device(), *pipeline, nullptr);
    *pipeline = VK_NULL_HANDLE;
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  return VK_SUCCESS;
}

namespace {

bool ReadsReference(const VkStencilOpState& face) {
  const bool compares =
      face.compareOp != VK_COMPARE_OP_ALWAYS && face.compareOp != VK_COMPARE_OP_NEVER;
  return compares || face.failOp == VK_STENCIL_OP_REPLACE || face.passOp == VK_STENCIL_OP_REPLACE ||
         face.depthFailOp == VK_STENCIL_OP_REPLACE;
}

}  // namespace

bool GpuUsesStencilReference(const GpuDepthStencilState& state) {
  return state.stencilTest && (ReadsReference(state.front) || ReadsReference(state.back));
}

VkResult GpuPipelines::Build(const GpuDevice& device, const GpuPipelineKey& key,
                             const GpuShader& vertex, const GpuShader* fragment,
                             VkPipelineLayout layout, VkPipeline* pipeline) {
  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertex.Module();
  stages[0].pName = vertex.EntryPoint().c_str();
  if (fragment != nullptr) {
    stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment->Module();
    stages[1].pName = fragment->EntryPoint().c_str();
  }

  VkPipelineVertexInputStateCreateInfo vertexInput{};
  vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  vertexInput.vertexBindingDescriptionCount = key.bindingCount;
  vertexInput.pVertexBindingDescriptions = key.bindings;
  vertexInput.vertexAttributeDescriptionCount = key.attributeCount;
  vertexInput.pVertexAttributeDescriptions = key.attributes;

  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = key.topology;
  assembly.primitiveRestartEnable = key.primitiveRestart;

  // The render area bounds a draw already: a scissor that passes all, or
  // none for a scissor test without rectangles.
  const VkRect2D scissor{
      {0, 0}, key.raster.scissorTest ? VkExtent2D{0, 0} : VkExtent2D{0x7fffffff, 0x7fffffff}};
  VkPipelineViewportStateCreateInfo viewport{};
  viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  viewport.pScissors = &scissor;
  const bool dynamicViewport = key.viewport.width == 0.0f;
  viewport.pViewports = dynamicViewport ? nullptr : &key.viewport;

  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.depthClampEnable = key.raster.depthClamp;
  raster.polygonMode = key.raster.polygonMode;
  raster.cullMode = key.raster.cullMode;
  raster.frontFace = key.raster.frontFace;
  raster.depthBiasEnable = key.raster.depthBias;
  raster.depthBiasConstantFactor = key.raster.depthBiasConstant;
  raster.depthBiasClamp = key.raster.depthBiasClamp;
  raster.depthBiasSlopeFactor = key.raster.depthBiasSlope;
  raster.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

  VkPipelineDepthStencilStateCreateInfo depthStencil{};
  depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
  depthStencil.depthTestEnable = key.depthStencil.depthTest;
  depthStencil.depthWriteEnable = key.depthStencil.depthWrite;
  depthStencil.depthCompareOp = key.depthStencil.depthCompare;
  depthStencil.stencilTestEnable = key.depthStencil.stencilTest;
  depthStencil.front = key.depthStencil.front;
  depthStencil.back = key.depthStencil.back;
  depthStencil.maxDepthBounds = 1.0f;

  // Without a fragment program nothing is written to the colour targets,
  // as in Direct3D; Vulkan would leave them undefined.
  VkPipelineColorBlendAttachmentState blend[GpuMaxColorTargets]{};
  for (std::uint32_t i = 0; i < key.colorCount; ++i) {
    blend[i].colorWriteMask = fragment == nullptr
                                  ? 0
                                  : VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                        VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  }
  VkPipelineColorBlendStateCreateInfo colorBlend{};
  colorBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  colorBlend.attachmentCount = key.colorCount;
  colorBlend.pAttachments = blend;

  // Each dynamic state is a command in every recording that draws: only
  // what changes without the pipeline is.
  VkDynamicState dynamicStates[2];
  VkPipelineDynamicStateCreateInfo dynamic{};
  dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  if (dynamicViewport) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_VIEWPORT;
  }
  if (GpuUsesStencilReference(key.depthStencil)) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_STENCIL_REFERENCE;
  }
  dynamic.pDynamicStates = dynamicStates;

  VkPipelineRenderingCreateInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
  rendering.colorAttachmentCount = key.colorCount;
  rendering.pColorAttachmentFormats = key.colorFormats;
  rendering.depthAttachmentFormat = key.depthFormat;
  rendering.stencilAttachmentFormat = key.stencilFormat;

  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.pNext = &rendering;
  info.stageCount = fragment != nullptr ? 2 : 1;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depthStencil;
  info.pColorBlendState = &colorBlend;
  info.pDynamicState = &dynamic;
  info.layout = layout;
  return vkCreateGraphicsPipelines(device.Device(), VK_NULL_HANDLE, 1, &info, nullptr, pipeline);
}
