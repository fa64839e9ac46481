#pragma once

#include <vector>

#include <d3d11.h>

#include "vulkan/gpupipelines.h"
#include "vulkan/spirvmodule.h"
#include "d3d11inputlayout.h"

// Building a pipeline key from the bound state, part by part, so that a
// context rebuilds only the parts whose state changed. Plain functions of
// plain values: no device is involved. Each builder that can fail answers
// the rule the state breaks (a draw with it is dropped), or null.
namespace PipelineKey {

// What the key is built from, all of it.
struct Source {
  std::uint64_t vertexShader = 0;
  std::uint64_t fragmentShader = 0;  // 0: none
  const std::vector<SpirvModule::Variable>* programInputs = nullptr;
  const std::vector<D3D11InputLayout::Element>* elements = nullptr;  // null: no layout
  const UINT* strides = nullptr;                                     // one per input slot
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  bool adjacency = true;  // the device draws adjacency topologies
  GpuRasterState raster{};
  GpuDepthStencilState depthStencil{};
  GpuBlendState blend{};
  UINT colorCount = 0;
  const VkFormat* colorFormats = nullptr;      // VK_FORMAT_UNDEFINED for an empty slot
  VkFormat depthFormat = VK_FORMAT_UNDEFINED;  // no depth-stencil view
  bool stencil = false;                        // the depth-stencil view has stencil
};

// The key filled from zero and then from every part.
const char* Build(const Source& source, GpuPipelineKey* key);

void SetPrograms(std::uint64_t vertexShader, std::uint64_t fragmentShader, GpuPipelineKey* key);
// Each program input from the layout's element of the same semantic, its
// slot's stride and step rate.
const char* SetVertexInput(const std::vector<SpirvModule::Variable>& programInputs,
                           const std::vector<D3D11InputLayout::Element>* elements,
                           const UINT* strides, GpuPipelineKey* key);
// Adjacency topologies need a device that has them (adjacency).
const char* SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology, bool adjacency, GpuPipelineKey* key);
void SetRaster(const GpuRasterState& raster, GpuPipelineKey* key);
// The blend state's targets, with sampleMask in place of its own.
void SetBlend(const GpuBlendState& blend, UINT sampleMask, GpuPipelineKey* key);
// The targets' formats, and the depth and stencil tests where there is a
// depth-stencil view to test against.
void SetTargets(UINT colorCount, const VkFormat* colorFormats, VkFormat depthFormat, bool stencil,
                const GpuDepthStencilState& depthStencil, GpuPipelineKey* key);

// Whether a program input's semantic ("TEXCOORD1") names an element's
// (TEXCOORD, 1); names compare without regard to case, as in Direct3D.
bool SemanticMatches(const std::string& semantic, const std::string& elementName,
                     UINT elementIndex);

}  // namespace PipelineKey
