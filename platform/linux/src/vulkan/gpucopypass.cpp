/*
 * Draws one image into another with a fixed pipeline, to copy between colour formats. Create makes
 * the sampler, the layouts and the pipeline once for a target format; Record then needs only a
 * command buffer and two views, and can be called again and again. The pass keeps no reference to
 * the images, so the caller must keep them, and the pass itself, alive until the commands have
 * run.
 */
#include "gpucopypass.h"

#include <cstdint>
#include <vector>

#include "common/platformnew.h"
#include "gpudevice.h"
#include "gpuimage.h"
#include "gpulayouts.h"
#include "gpupipelines.h"

namespace {

// SPIR-V of shaders/copy.vert and shaders/copy.frag, made by the build.
#include "copyvert.h"
#include "copyfrag.h"

// The array's length is deduced from its type, so it follows the generated header without a
// separate size constant.
template <std::size_t Count>
std::vector<std::uint32_t> Words(const std::uint32_t (&words)[Count]) {
  return std::vector<std::uint32_t>(words, words + Count);
}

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
  // Nearest filtering takes a texel as it is, without blending in its neighbours.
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
  // Binding number and type must match the descriptor that Record pushes and the one the fragment
  // shader declares.
  binding.binding = 0;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
  result = MakePushDescriptorLayout(handle, &binding, 1, &made->setLayout, &made->layout);
  if (result != VK_SUCCESS) {
    return result;
  }

  // The modules go when this returns: the pipeline keeps what it needs.
  std::shared_ptr<GpuShader> vertex, fragment;
  result = GpuShader::Create(device, Words(CopyVertexWords), "main", &vertex);
  if (result == VK_SUCCESS) {
    result = GpuShader::Create(device, Words(CopyFragmentWords), "main", &fragment);
  }
  if (result == VK_SUCCESS) {
    // One triangle over the target, drawn into every channel.
    GpuPipelineKey key{};
    key.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    key.raster.polygonMode = VK_POLYGON_MODE_FILL;
    // Without culling the triangle is drawn whichever way its vertices turn.
    key.raster.cullMode = VK_CULL_MODE_NONE;
    key.colorCount = 1;
    key.colorFormats[0] = targetFormat;
    result =
        GpuPipelines::Build(device, key, *vertex, fragment.get(), made->layout, &made->pipeline);
    if (result != VK_SUCCESS) {
      // The destructor destroys a pipeline that is not null, so a failed build must not leave a
      // handle behind.
      made->pipeline = VK_NULL_HANDLE;
    }
  }
  // One exit for a failure of either shader or of the pipeline; made's destructor then frees the
  // sampler and layouts.
  if (result != VK_SUCCESS) {
    return result;
  }
  *pass = std::move(made);
  return VK_SUCCESS;
}

GpuCopyPass::~GpuCopyPass() {
  VkDevice handle = device.Device();
  // Destroyed in the reverse of the order they were made in. The null checks matter for a pass
  // that Create gave up half-way.
  if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(handle, pipeline, nullptr);
  if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(handle, layout, nullptr);
  if (setLayout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(handle, setLayout, nullptr);
  if (sampler != VK_NULL_HANDLE) vkDestroySampler(handle, sampler, nullptr);
}

void GpuCopyPass::Record(VkCommandBuffer commands, const GpuImageView& source,
                         const GpuImageView& target) {
  // Both images need their layouts before rendering begins. This method opens a rendering scope of
  // its own, so commands must not be inside one already.
  source.Image().Transition(commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  target.Image().Transition(commands, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  const VkExtent2D extent{target.Width(), target.Height()};

  VkRenderingAttachmentInfo color{};
  color.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  color.imageView = target.Handle();
  color.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  // The triangle covers the whole target, so its old contents need not be loaded.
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
  // Taken from the target's size on each call, so one pass serves targets of different sizes.
  VkViewport viewport{
      0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height), 0.0f, 1.0f};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  VkDescriptorImageInfo image{};
  image.sampler = sampler;
  image.imageView = source.Handle();
  image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  // No destination set is named: a push writes the descriptor into the command buffer itself, so
  // there is no pool to manage and no set to keep alive.
  VkWriteDescriptorSet write{};
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstBinding = 0;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  write.pImageInfo = &image;
  device.CmdPushDescriptorSet(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &write);
  // Three vertices with no vertex buffer bound: the vertex shader has to make their positions
  // itself.
  vkCmdDraw(commands, 3, 1, 0, 0);
  device.CmdEndRendering(commands);
}
