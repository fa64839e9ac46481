/*
 * Makes shader modules, binding layouts and graphics pipelines on demand and keeps them for reuse.
 * A pipeline request goes through a table keyed by the raw bytes of the whole key; on a miss,
 * Build translates the key into Vulkan's create structures, asking the fragment shader for a
 * module without the outputs that have no attachment. State that Build leaves dynamic must be set
 * by whoever records the draws, and the two GpuUses functions give the same answer to both sides.
 * The objects are destroyed with their owners, which hold the device by reference and so must go
 * before it.
 */
#include "gpupipelines.h"

#include <atomic>
#include <cstring>

#include "common/platformnew.h"
#include "gpudevice.h"
#include "gpulayouts.h"
#include "spirvoutputs.h"

namespace {

// Ids start at 1 and count up across all devices, so two shaders do not share one even if the
// second is allocated where the first used to be.
std::atomic<std::uint64_t> nextShaderId{1};

// The handle table keeps for key, made by make(&handle) the first time. The
// entry is taken before the handle is made, so that a table short of memory
// throws (to the platform call) before anything is made; a failed make gives
// the entry back.
template <typename Table, typename Make>
VkResult FindOrMake(Table& table, const typename Table::key_type& key,
                    typename Table::mapped_type* handle, Make make) {
  *handle = VK_NULL_HANDLE;
  // One lookup both finds and inserts. make must not add to the same table, since in a hash table
  // a rehash would invalidate entry.
  const auto [entry, added] = table.try_emplace(key, VK_NULL_HANDLE);
  if (!added) {
    *handle = entry->second;
    return VK_SUCCESS;
  }
  const VkResult result = make(handle);
  if (result != VK_SUCCESS) {
    table.erase(entry);
    *handle = VK_NULL_HANDLE;
    return result;
  }
  entry->second = *handle;
  return VK_SUCCESS;
}

}  // namespace

VkResult GpuShader::Create(const GpuDevice& device, const std::vector<std::uint32_t>& words,
                           const std::string& entryPoint, std::shared_ptr<GpuShader>* shader) {
  shader->reset();
  std::shared_ptr<GpuShader> made(new (OrNull) GpuShader(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  VkResult result = MakeShaderModule(device.Device(), words.data(),
                                     words.size() * sizeof(std::uint32_t), &made->module);
  // made goes out of scope here and *shader stays null; the destructor copes with a module that
  // was never made.
  if (result != VK_SUCCESS) {
    return result;
  }
  made->entryPoint = entryPoint;
  made->id = nextShaderId++;
  made->outputLocations = SpirvOutputs::Locations(words);
  // The words are needed only to rewrite the program. Without outputs ModuleWithout returns before
  // it reaches them, so no copy is kept.
  if (made->outputLocations != 0) {
    made->words = words;
  }
  *shader = std::move(made);
  return VK_SUCCESS;
}

// Yields a module that lacks the outputs at the locations set in the mask, bit n standing for
// location n. The shader keeps ownership of the result, be it the plain module or a variant, so
// the caller must not destroy it.
VkResult GpuShader::ModuleWithout(std::uint32_t locations, VkShaderModule* result) const {
  *result = module;
  // Only outputs the program really has matter, so masks that differ elsewhere share one variant.
  // With outputs 0 and 3 (0b1001) and two attachments, the caller passes 0xfffffffc and 0b1000 is
  // left; with four attachments nothing is left and the plain module serves.
  locations &= outputLocations;
  if (locations == 0) {
    return VK_SUCCESS;
  }
  for (const auto& [dropped, variant] : variants) {
    if (dropped == locations) {
      *result = variant;
      return VK_SUCCESS;
    }
  }
  std::vector<std::uint32_t> rewritten;
  if (!SpirvOutputs::Without(words, locations, &rewritten)) {
    return VK_SUCCESS;  // the program as it is: its outputs go nowhere all the same
  }
  // Room is made before the module, so that emplace_back has nothing to allocate afterwards: if it
  // threw there, the new module would have no owner.
  variants.reserve(variants.size() + 1);
  VkShaderModule made = VK_NULL_HANDLE;
  const VkResult status = MakeShaderModule(device.Device(), rewritten.data(),
                                           rewritten.size() * sizeof(std::uint32_t), &made);
  if (status != VK_SUCCESS) {
    return status;
  }
  variants.emplace_back(locations, made);
  *result = made;
  return VK_SUCCESS;
}

// Pipelines already built from these modules stay valid, as Vulkan needs a module only while a
// pipeline is being created.
GpuShader::~GpuShader() {
  for (const auto& [dropped, variant] : variants) {
    vkDestroyShaderModule(device.Device(), variant, nullptr);
  }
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
  *pipelines = std::move(made);
  return VK_SUCCESS;
}

// Vulkan requires that no submitted work still uses a pipeline when it is destroyed, so the GPU
// must be done with all of them by now.
GpuPipelines::~GpuPipelines() {
  for (auto& entry : pipelines) {
    vkDestroyPipeline(device.Device(), entry.second, nullptr);
  }
}

std::size_t GpuPipelines::KeyHash::operator()(const GpuPipelineKey& key) const {
  // FNV-1a over the key's 64-bit words.
  std::uint64_t words[sizeof(GpuPipelineKey) / 8];
  // Whole 64-bit words are hashed, so the key's size should stay a multiple of 8: a shorter tail
  // would be left out of the hash, though KeyEqual would still compare it.
  std::memcpy(words, &key, sizeof(words));
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint64_t word : words) {
    hash = (hash ^ word) * 1099511628211ull;
  }
  // Multiplication carries differences only upwards: two keys that differ just in bit 40 of one
  // word agree in the low 40 bits until the upper half is folded in.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool GpuPipelines::KeyEqual::operator()(const GpuPipelineKey& a, const GpuPipelineKey& b) const {
  // Compares padding and unused array slots too, so a key must be zeroed before it is filled;
  // otherwise equal states would miss each other and build a second pipeline. Floats compare by
  // their bits, which makes 0.0 and -0.0 different keys.
  return std::memcmp(&a, &b, sizeof(GpuPipelineKey)) == 0;
}

std::size_t GpuPipelines::SignatureHash::operator()(const GpuBindingSignature& signature) const {
  std::uint64_t hash = 14695981039346656037ull;
  hash = (hash ^ signature.count) * 1099511628211ull;
  // Only the entries in use are hashed, and the second bound stops the loop at GpuMaxBindings
  // whatever count says. SignatureEqual compares the whole struct, so the entries past count must
  // hold the same bytes, such as zeros, in signatures meant to be equal.
  for (std::uint32_t i = 0; i < signature.count && i < GpuMaxBindings; ++i) {
    hash = (hash ^ signature.entries[i]) * 1099511628211ull;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool GpuPipelines::SignatureEqual::operator()(const GpuBindingSignature& a,
                                              const GpuBindingSignature& b) const {
  return std::memcmp(&a, &b, sizeof(GpuBindingSignature)) == 0;
}

// Finds the layout for a signature or makes it. The table owns the layout through a unique_ptr, so
// the pointer handed out stays good when the table grows; callers must not delete it.
VkResult GpuPipelines::BindingLayout(const GpuBindingSignature& signature,
                                     const GpuBindingLayout** layout) {
  auto found = layouts.find(signature);
  if (found != layouts.end()) {
    *layout = found->second.get();
    return VK_SUCCESS;
  }
  std::unique_ptr<GpuBindingLayout> made;
  VkResult result = GpuBindingLayout::Create(device, signature, &made);
  if (result != VK_SUCCESS) {
    return result;
  }
  try {
    *layout = made.get();
    // Growing the table can throw, which is turned into a Vulkan error here. The output is set
    // before the move empties made, and cleared again if the insertion fails.
    layouts.emplace(signature, std::move(made));
  } catch (...) {
    *layout = nullptr;
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  return VK_SUCCESS;
}

// On a hit only the key is looked at: the shaders and the layout are ignored. The key must
// therefore tell apart everything about them that affects the pipeline, or a draw would get one
// built from other programs.
VkResult GpuPipelines::Get(const GpuPipelineKey& key, const GpuShader& vertex,
                           const GpuShader* fragment, const GpuBindingLayout& layout,
                           VkPipeline* pipeline) {
  // Looked up when the bound state changes: nothing is allocated unless a
  // pipeline is made.
  return FindOrMake(pipelines, key, pipeline, [&](VkPipeline* made) {
    return Build(device, key, vertex, fragment, layout.Layout(), made);
  });
}

namespace {

// The reference value matters in two ways: as an operand of the comparison, which ALWAYS and NEVER
// do not look at, and as the value that REPLACE stores. ALWAYS with a passOp of REPLACE thus reads
// it, while ALWAYS with KEEP throughout does not.
bool ReadsReference(const VkStencilOpState& face) {
  const bool compares =
      face.compareOp != VK_COMPARE_OP_ALWAYS && face.compareOp != VK_COMPARE_OP_NEVER;
  return compares || face.failOp == VK_STENCIL_OP_REPLACE || face.passOp == VK_STENCIL_OP_REPLACE ||
         face.depthFailOp == VK_STENCIL_OP_REPLACE;
}

}  // namespace

// Build makes the stencil reference dynamic exactly when this is true, so a recording that draws
// with such a pipeline has to set it first.
bool GpuUsesStencilReference(const GpuDepthStencilState& state) {
  return state.stencilTest && (ReadsReference(state.front) || ReadsReference(state.back));
}

namespace {

bool IsConstant(VkBlendFactor factor) {
  return factor == VK_BLEND_FACTOR_CONSTANT_COLOR ||
         factor == VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR ||
         factor == VK_BLEND_FACTOR_CONSTANT_ALPHA ||
         factor == VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA;
}

}  // namespace

// Tells whether any target in use blends with the constant colour, in which case Build makes the
// constants dynamic and they must be set before a draw. Factors of a target with blending off do
// not count, as Vulkan ignores them.
bool GpuUsesBlendConstants(const GpuBlendState& state, std::uint32_t colorCount) {
  for (std::uint32_t i = 0; i < colorCount && i < GpuMaxColorTargets; ++i) {
    const VkPipelineColorBlendAttachmentState& target = state.targets[i];
    if (target.blendEnable &&
        (IsConstant(target.srcColorBlendFactor) || IsConstant(target.dstColorBlendFactor) ||
         IsConstant(target.srcAlphaBlendFactor) || IsConstant(target.dstAlphaBlendFactor))) {
      return true;
    }
  }
  return false;
}

// Fills Vulkan's create structures from the key and makes the pipeline in a single call. They
// point at each other, at locals and into the key, so all of these must stay alive until that call
// returns. A null fragment means a pipeline with the vertex stage alone.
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
    stages[1].pName = fragment->EntryPoint().c_str();
    // Colours with no attachment to go to are dropped from the program.
    std::uint32_t unattached = 0;
    // Covers all 32 bits of the mask, not just the slots in use. With colorCount 2 and no format
    // in slot 1, bits 1 to 31 are set, giving 0xfffffffe. The count is tested first so that
    // colorFormats is not read past the slots in use.
    for (std::uint32_t location = 0; location < 32; ++location) {
      if (location >= key.colorCount || key.colorFormats[location] == VK_FORMAT_UNDEFINED) {
        unattached |= 1u << location;
      }
    }
    const VkResult variant = fragment->ModuleWithout(unattached, &stages[1].module);
    if (variant != VK_SUCCESS) {
      return variant;
    }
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

  // The render area bounds a draw already: without the test, a scissor
  // that passes all.
  const VkRect2D scissor{{0, 0}, VkExtent2D{0x7fffffff, 0x7fffffff}};
  VkPipelineViewportStateCreateInfo viewport{};
  viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  // The counts stay 1 even when the viewport or scissor is dynamic: Vulkan then ignores the
  // pointers but still takes the counts from here.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  viewport.pScissors = key.raster.scissorTest ? nullptr : &scissor;
  // A zero width marks a viewport that is set while recording. The value is free for this, since
  // Vulkan demands a width above zero of a real viewport.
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
  // The line mode is the key's where lines are drawn; Bresenham and smooth
  // lines do not combine with alpha to coverage, which keeps rectangles.
  VkPipelineRasterizationLineStateCreateInfoEXT lineState{};
  lineState.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_LINE_STATE_CREATE_INFO_EXT;
  const bool lines = key.topology == VK_PRIMITIVE_TOPOLOGY_LINE_LIST ||
                     key.topology == VK_PRIMITIVE_TOPOLOGY_LINE_STRIP ||
                     key.raster.polygonMode == VK_POLYGON_MODE_LINE;
  // Mode 0 is Vulkan's default line mode, and for it, as for pipelines that draw no lines, the
  // extension's structure stays out of the chain.
  if (key.lineMode != 0 && lines) {
    lineState.lineRasterizationMode = key.blend.alphaToCoverage
                                          ? VK_LINE_RASTERIZATION_MODE_RECTANGULAR_EXT
                                          : static_cast<VkLineRasterizationModeEXT>(key.lineMode);
    raster.pNext = &lineState;
  }

  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  // Sample counts of 0 and 1 both mean a single-sampled target.
  multisample.rasterizationSamples =
      key.samples > 1 ? static_cast<VkSampleCountFlagBits>(key.samples) : VK_SAMPLE_COUNT_1_BIT;
  // One mask word covers 32 samples. It is copied to a local because Vulkan takes it by address.
  const VkSampleMask sampleMask = key.blend.sampleMask;
  multisample.pSampleMask = &sampleMask;
  multisample.alphaToCoverageEnable = key.blend.alphaToCoverage;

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
  // as in Direct3D; Vulkan would leave them undefined. A slot without an
  // attachment has its writes masked: they go nowhere.
  VkPipelineColorBlendAttachmentState blend[GpuMaxColorTargets]{};
  // colorCount must not exceed GpuMaxColorTargets, the size of blend.
  for (std::uint32_t i = 0; i < key.colorCount; ++i) {
    blend[i] = key.blend.targets[i];
    if (fragment == nullptr || key.colorFormats[i] == VK_FORMAT_UNDEFINED) {
      // The zeroed state has an empty colour write mask as well as blending off, and it is the
      // mask that stops the writes.
      blend[i] = VkPipelineColorBlendAttachmentState{};
    }
  }
  VkPipelineColorBlendStateCreateInfo colorBlend{};
  colorBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  colorBlend.attachmentCount = key.colorCount;
  colorBlend.pAttachments = blend;

  // Each dynamic state is a command in every recording that draws: only
  // what changes without the pipeline is.
  VkDynamicState dynamicStates[4];
  VkPipelineDynamicStateCreateInfo dynamic{};
  dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  // dynamicStateCount doubles as the next free slot: with a dynamic viewport and a scissor test
  // they land in slots 0 and 1 and the count ends at 2. Four conditions can add one entry each, so
  // a fifth needs a larger array.
  if (dynamicViewport) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_VIEWPORT;
  }
  if (key.raster.scissorTest) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_SCISSOR;
  }
  if (GpuUsesStencilReference(key.depthStencil)) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_STENCIL_REFERENCE;
  }
  if (GpuUsesBlendConstants(key.blend, key.colorCount)) {
    dynamicStates[dynamic.dynamicStateCount++] = VK_DYNAMIC_STATE_BLEND_CONSTANTS;
  }
  dynamic.pDynamicStates = dynamicStates;

  // Takes the place of a render pass, for use with dynamic rendering. The formats here have to
  // match those of the attachments a draw renders to, which is why they belong to the key.
  VkPipelineRenderingCreateInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
  rendering.colorAttachmentCount = key.colorCount;
  rendering.pColorAttachmentFormats = key.colorFormats;
  rendering.depthAttachmentFormat = key.depthFormat;
  rendering.stencilAttachmentFormat = key.stencilFormat;

  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.pNext = &rendering;
  // With a count of 1 Vulkan does not look at the second stage, which is still zeroed then.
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
  // The device's pipeline cache lets the driver reuse earlier compilations. An error goes back
  // through FindOrMake, which drops the table entry so that a later request tries again.
  return vkCreateGraphicsPipelines(device.Device(), device.PipelineCache(), 1, &info, nullptr,
                                   pipeline);
}
