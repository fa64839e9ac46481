/*
 * Filters out commands the open recording already has by comparing each wanted value with the last
 * one recorded. Reset forgets them when a new recording starts, and ChangesPipeline sets which
 * dynamic values are tracked, so it must be asked before the viewport, scissor, stencil and blend
 * calls of a draw. A true answer has already updated the stored value, so the caller must then
 * record the command.
 */
#include "recordedstate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool Same(const VkViewport& a, const VkViewport& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

}  // namespace

[[gnu::hot]] void RecordedState::Reset(std::uint64_t serial) {
  this->serial = serial;
  pipeline = VK_NULL_HANDLE;
  // With no pipeline nothing dynamic is read, so those calls answer false until one is bound.
  // firstViewport and viewportVaries are left alone, as they outlast a recording.
  dynamic = Dynamic{};
  viewport = VkViewport{};
  scissorKnown = false;
  stencilReference = ~0u;
  blendConstantsKnown = false;
  std::fill(std::begin(vertexBuffers), std::end(vertexBuffers), VkBuffer(VK_NULL_HANDLE));
  std::fill(std::begin(vertexOffsets), std::end(vertexOffsets), VkDeviceSize(0));
  indexBuffer = VK_NULL_HANDLE;
  layout = nullptr;
}

VkViewport RecordedState::PipelineViewport(const VkViewport& wanted) {
  // A first viewport of 1920x1080 is built in while it repeats; one draw at 1024x1024 then turns
  // every later answer, even for 1920x1080 again, into the zero viewport.
  if (!viewportVaries && firstViewport.width != 0.0f && !Same(wanted, firstViewport)) {
    viewportVaries = true;
  }
  if (viewportVaries) {
    return VkViewport{};
  }
  firstViewport = wanted;
  return wanted;
}

[[gnu::hot]] bool RecordedState::ChangesPipeline(VkPipeline wanted, Dynamic reads) {
  if (wanted == pipeline) {
    return false;
  }
  pipeline = wanted;
  dynamic = reads;
  // What the new pipeline does read is kept: a scissor recorded for the last pipeline need not be
  // recorded again if both read it.
  if (!reads.viewport) {
    viewport = VkViewport{};
  }
  if (!reads.scissor) {
    scissorKnown = false;
  }
  if (!reads.stencilReference) {
    stencilReference = ~0u;
  }
  if (!reads.blendConstants) {
    blendConstantsKnown = false;
  }
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesViewport(const VkViewport& wanted) {
  if (!dynamic.viewport || Same(wanted, viewport)) {
    return false;
  }
  viewport = wanted;
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesScissor(const VkRect2D& wanted) {
  if (!dynamic.scissor || (scissorKnown && std::memcmp(&wanted, &scissor, sizeof(scissor)) == 0)) {
    return false;
  }
  scissor = wanted;
  scissorKnown = true;
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesStencilReference(std::uint32_t wanted) {
  if (!dynamic.stencilReference || wanted == stencilReference) {
    return false;
  }
  stencilReference = wanted;
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesBlendConstants(const float wanted[4]) {
  if (!dynamic.blendConstants ||
      (blendConstantsKnown && std::memcmp(wanted, blendConstants, sizeof(blendConstants)) == 0)) {
    return false;
  }
  std::memcpy(blendConstants, wanted, sizeof(blendConstants));
  blendConstantsKnown = true;
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesIndexBuffer(VkBuffer buffer, VkDeviceSize offset,
                                                    VkIndexType type) {
  if (buffer == indexBuffer && offset == indexOffset && type == indexType) {
    return false;
  }
  indexBuffer = buffer;
  indexOffset = offset;
  indexType = type;
  return true;
}

[[gnu::hot]] bool RecordedState::ChangesDescriptors(const GpuBindingLayout* wanted,
                                                    const GpuDescriptor* given,
                                                    std::uint32_t count) {
  // A different layout forces a recording even for equal bytes. count must not pass
  // GpuMaxBindings, the size of the stored copy.
  if (count == 0 ||
      (wanted == layout && std::memcmp(given, descriptors, count * sizeof(GpuDescriptor)) == 0)) {
    return false;
  }
  std::memcpy(descriptors, given, count * sizeof(GpuDescriptor));
  layout = wanted;
  return true;
}
