#pragma once

#include <cstdint>

#include <d3d11.h>
#include <vulkan/vulkan.h>

#include "vulkan/gpubindinglayout.h"

// What the open recording already has: the pipeline bound in it, the
// dynamic state that pipeline reads, the vertex and index buffers and the
// descriptors, so that a draw records only what differs. It records
// nothing itself: each Changes* call answers whether the draw must record
// the command for what it is given, and from then on counts it as
// recorded. Plain values; no device is involved.
//
// It also keeps the rule of the viewport: a program that draws with one
// viewport has it built into its pipelines, one command fewer in every
// recording; once it draws with a second, the viewport is recorded
// instead, so that pipelines do not multiply.
class RecordedState {
public:
  static constexpr std::uint32_t VertexSlots = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;

  // What a pipeline reads from the recording rather than from its own
  // state.
  struct Dynamic {
    bool viewport;
    bool scissor;
    bool stencilReference;
    bool blendConstants;
  };

  // A draw in the recording numbered serial: a recording not seen before
  // has nothing bound yet.
  void Draw(std::uint64_t serial) {
    if (serial != this->serial) {
      Reset(serial);
    }
  }
  // The open recording was handed to other work, which may bind anything:
  // nothing is known of it.
  void Forget() { serial = 0; }

  // The viewport pipelines are built with for a draw with viewport: the
  // viewport while the program has drawn with no other, then all zero (a
  // dynamic viewport) for good.
  VkViewport PipelineViewport(const VkViewport& viewport);

  // Binding a pipeline leaves what it does not read from the recording
  // unknown: its own state replaces it.
  bool ChangesPipeline(VkPipeline pipeline, Dynamic dynamic);
  // These are false while the bound pipeline does not read them.
  bool ChangesViewport(const VkViewport& viewport);
  bool ChangesScissor(const VkRect2D& scissor);
  bool ChangesStencilReference(std::uint32_t reference);
  bool ChangesBlendConstants(const float constants[4]);

  bool ChangesVertexBuffer(std::uint32_t slot, VkBuffer buffer, VkDeviceSize offset) {
    if (buffer == vertexBuffers[slot] && offset == vertexOffsets[slot]) {
      return false;
    }
    vertexBuffers[slot] = buffer;
    vertexOffsets[slot] = offset;
    return true;
  }
  // What slot was last given.
  VkBuffer VertexBuffer(std::uint32_t slot) const { return vertexBuffers[slot]; }
  VkDeviceSize VertexOffset(std::uint32_t slot) const { return vertexOffsets[slot]; }

  bool ChangesIndexBuffer(VkBuffer buffer, VkDeviceSize offset, VkIndexType type);
  // count descriptors of layout, in binding order; false for none.
  bool ChangesDescriptors(const GpuBindingLayout* layout, const GpuDescriptor* descriptors,
                          std::uint32_t count);

private:
  void Reset(std::uint64_t serial);

  // The recording's serial; 0: nothing is known.
  std::uint64_t serial = 0;
  VkPipeline pipeline = VK_NULL_HANDLE;
  Dynamic dynamic{};
  // Unknown where its width is 0.
  VkViewport viewport{};
  bool scissorKnown = false;
  VkRect2D scissor{};
  // Unknown where past 8 bits.
  std::uint32_t stencilReference = ~0u;
  bool blendConstantsKnown = false;
  float blendConstants[4] = {};
  VkBuffer vertexBuffers[VertexSlots] = {};
  VkDeviceSize vertexOffsets[VertexSlots] = {};
  VkBuffer indexBuffer = VK_NULL_HANDLE;
  VkDeviceSize indexOffset = 0;
  VkIndexType indexType = VK_INDEX_TYPE_UINT16;
  const GpuBindingLayout* layout = nullptr;
  GpuDescriptor descriptors[GpuMaxBindings] = {};

  // The viewport rule, kept for the context's life.
  VkViewport firstViewport{};
  bool viewportVaries = false;
};
