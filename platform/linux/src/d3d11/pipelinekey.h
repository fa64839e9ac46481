#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <d3d11.h>

#include "vulkan/gpupipelines.h"
#include "vulkan/spirvmodule.h"
#include "boundstate.h"
#include "d3d11inputlayout.h"

// The pipeline key as the bound state has it, rebuilt part by part: a draw
// rebuilds only the parts whose bound state changed (BoundState::Part).
// Plain values: no device is involved. What a state breaks so that a draw
// with it is dropped is kept as its rule (Broken).
class PipelineKey {
public:
  // The parts of the bound state the key is built from, the viewport aside
  // (see RecordedState::PipelineViewport).
  static constexpr std::uint32_t Parts =
      BoundState::Programs | BoundState::VertexInput | BoundState::Topology |
      BoundState::Rasterizer | BoundState::Targets | BoundState::DepthStencil | BoundState::Blend;

  // What the key is built from; an update reads only the changed parts'.
  struct Source {
    std::uint64_t vertexShader = 0;
    std::uint64_t fragmentShader = 0;  // 0: none
    const std::vector<SpirvModule::Variable>* programInputs = nullptr;
    const std::vector<D3D11InputLayout::Element>* elements = nullptr;  // null: no layout
    UINT strides[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    GpuRasterState raster{};
    GpuBlendState blend{};  // its own sample mask aside
    UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    UINT colorCount = 0;
    VkFormat colorFormats[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};  // UNDEFINED: empty
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;                          // no depth-stencil view
    bool stencil = false;  // the depth-stencil view has stencil
    // Each target's sample count (0 for an empty slot), and the
    // depth-stencil view's (0 for none).
    std::uint32_t colorSamples[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    std::uint32_t depthSamples = 0;
    // The rasterizer's line flags, and whether the device draws Direct3D's
    // three kinds of lines on multisampled targets.
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
    bool lineModes = false;
    GpuDepthStencilState depthStencil{};
    VkViewport viewport{};  // all zero: recorded by each draw
  };

  PipelineKey();

  // Rebuilds the parts of changed from source; true when the key may differ
  // from what it was, so that its pipeline must be found again.
  bool Update(const Source& source, std::uint32_t changed);

  const GpuPipelineKey& Key() const { return key; }
  // The rule the state breaks, or null when it draws.
  const char* Broken() const {
    return vertexInputBroken != nullptr ? vertexInputBroken
           : topologyBroken != nullptr  ? topologyBroken
                                        : targetsBroken;
  }
  // What the key's pipeline reads from the recording.
  bool ReadsViewport() const { return key.viewport.width == 0.0f; }
  bool ReadsScissor() const { return key.raster.scissorTest != VK_FALSE; }
  bool ReadsStencilReference() const { return stencilReference; }
  bool ReadsBlendConstants() const { return blendConstants; }

  // Whether a program input's semantic ("TEXCOORD1") names an element's
  // (TEXCOORD, 1); names compare without regard to case, as in Direct3D.
  static bool SemanticMatches(const std::string& semantic, const std::string& elementName,
                              UINT elementIndex);

private:
  // Each program input from the layout's element of the same semantic, its
  // slot's stride and step rate.
  const char* SetVertexInput(const Source& source);
  const char* SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology);
  // The targets' formats, and the depth and stencil tests where there is a
  // depth-stencil view to test against.
  void SetTargets(const Source& source);
  // The targets' sample count (the rule they break when theirs differ).
  const char* SetSamples(const Source& source);
  // The line algorithm on multisampled targets, as MultisampleEnable and
  // AntialiasedLineEnable choose it: quadrilaterals, aliased or
  // alpha-antialiased lines. Single-sampled targets, and a device without
  // the three, keep Vulkan's default.
  void SetLineMode(const Source& source);

  // Filled from zero: no byte of it is left unset.
  GpuPipelineKey key;
  const char* vertexInputBroken = nullptr;
  const char* topologyBroken = nullptr;
  const char* targetsBroken = nullptr;
  bool stencilReference = false;
  bool blendConstants = false;
};
