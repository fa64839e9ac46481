/*
 * Turns a binding signature into the Vulkan objects a draw needs to push its descriptors. Create
 * walks the entries once and fills the layout bindings and the template entries side by side, so
 * that both agree on numbers and types. The caller gets the object only when every step has
 * succeeded; otherwise its destructor frees what was made so far.
 */
#include "gpubindinglayout.h"

#include "common/platformnew.h"
#include "common/shaderbindings.h"
#include "gpudevice.h"
#include "gpulayouts.h"

namespace {

// The low two bits hold the kind, and whatever is neither SampledImage nor Sampler becomes a
// uniform buffer. Entry 21 is 5 << 2 | 1: binding 5, a sampled image.
VkDescriptorType TypeOf(std::uint32_t entry) {
  switch (entry & 3) {
    case GpuBindingLayout::SampledImage:
      return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case GpuBindingLayout::Sampler:
      return VK_DESCRIPTOR_TYPE_SAMPLER;
    default:
      return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  }
}

// Binding numbers come in blocks of PerStage. A block other than Vertex counts as the fragment
// stage.
VkShaderStageFlags StageOf(std::uint32_t binding) {
  return binding / ShaderBindings::PerStage == ShaderBindings::Vertex
             ? VK_SHADER_STAGE_VERTEX_BIT
             : VK_SHADER_STAGE_FRAGMENT_BIT;
}

}  // namespace

VkResult GpuBindingLayout::Create(const GpuDevice& device, const GpuBindingSignature& signature,
                                  std::unique_ptr<GpuBindingLayout>* layout) {
  layout->reset();
  std::unique_ptr<GpuBindingLayout> made(new (OrNull) GpuBindingLayout(device));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  made->signature = signature;
  // signature.count must not exceed GpuMaxBindings, the length of both arrays.
  VkDescriptorSetLayoutBinding bindings[GpuMaxBindings]{};
  VkDescriptorUpdateTemplateEntry entries[GpuMaxBindings]{};
  for (std::uint32_t i = 0; i < signature.count; ++i) {
    const std::uint32_t binding = signature.entries[i] >> 2;
    bindings[i].binding = binding;
    bindings[i].descriptorType = TypeOf(signature.entries[i]);
    bindings[i].descriptorCount = 1;
    bindings[i].stageFlags = StageOf(binding);
    entries[i].dstBinding = binding;
    entries[i].descriptorCount = 1;
    entries[i].descriptorType = bindings[i].descriptorType;
    // The offset follows the place in the signature, not the binding number: the third entry is
    // read from byte 48, whatever its binding.
    entries[i].offset = i * sizeof(GpuDescriptor);
    entries[i].stride = sizeof(GpuDescriptor);
  }
  VkResult result = MakePushDescriptorLayout(device.Device(), bindings, signature.count,
                                             &made->setLayout, &made->layout);
  if (result != VK_SUCCESS) {
    return result;
  }
  // Vulkan allows no template without entries, so an empty signature keeps a null one.
  if (signature.count > 0) {
    VkDescriptorUpdateTemplateCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_UPDATE_TEMPLATE_CREATE_INFO;
    info.descriptorUpdateEntryCount = signature.count;
    info.pDescriptorUpdateEntries = entries;
    info.templateType = VK_DESCRIPTOR_UPDATE_TEMPLATE_TYPE_PUSH_DESCRIPTORS_KHR;
    info.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    info.pipelineLayout = made->layout;
    info.set = 0;
    result = vkCreateDescriptorUpdateTemplate(device.Device(), &info, nullptr, &made->update);
    if (result != VK_SUCCESS) {
      made->update = VK_NULL_HANDLE;
      return result;
    }
  }
  *layout = std::move(made);
  return VK_SUCCESS;
}

GpuBindingLayout::~GpuBindingLayout() {
  if (update != VK_NULL_HANDLE) {
    vkDestroyDescriptorUpdateTemplate(device.Device(), update, nullptr);
  }
  if (layout != VK_NULL_HANDLE) {
    vkDestroyPipelineLayout(device.Device(), layout, nullptr);
  }
  if (setLayout != VK_NULL_HANDLE) {
    vkDestroyDescriptorSetLayout(device.Device(), setLayout, nullptr);
  }
}
