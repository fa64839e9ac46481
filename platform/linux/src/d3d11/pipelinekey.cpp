/*
 * Translates the Direct3D state a draw depends on into a Vulkan pipeline key, one group of fields
 * for each changed part. Update picks the setters by the bits of changed and runs them in an order
 * that matters: the sample count is settled before the line mode, and the colour count before the
 * blend constants are judged. A setter that meets a state it cannot express returns the broken
 * rule as text, which is kept until that part is rebuilt. Depth, stencil and line fields that do
 * not apply get a fixed value, so that draws differing only there share a key.
 */
#include "pipelinekey.h"

#include <cstring>

#include "formattable.h"

PipelineKey::PipelineKey() {
  std::memset(&key, 0, sizeof(key));
}

bool PipelineKey::SemanticMatches(const std::string& semantic, const std::string& elementName,
                                  UINT elementIndex) {
  // The index is the semantic's trailing digits; none is index 0.
  std::size_t nameLength = semantic.size();
  // "TEXCOORD12" splits into "TEXCOORD" and 12, "POSITION" into itself and 0.
  while (nameLength > 0 && semantic[nameLength - 1] >= '0' && semantic[nameLength - 1] <= '9') {
    --nameLength;
  }
  if (nameLength != elementName.size()) {
    return false;
  }
  for (std::size_t i = 0; i < nameLength; ++i) {
    char a = semantic[i];
    char b = elementName[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) {
      return false;
    }
  }
  std::uint64_t index = 0;
  for (std::size_t i = nameLength; i < semantic.size(); ++i) {
    index = index * 10 + static_cast<std::uint64_t>(semantic[i] - '0');
    // Checked after each digit: index is at most 4294967295 before a step, so ten times that plus
    // nine still fits 64 bits and cannot wrap into a false match.
    if (index > ~UINT(0)) {
      return false;
    }
  }
  return index == elementIndex;
}

const char* PipelineKey::SetVertexInput(const Source& source) {
  // Entries past the counts are cleared as well, or leftovers of a longer layout would make equal
  // inputs give different keys.
  std::memset(key.attributes, 0, sizeof(key.attributes));
  std::memset(key.bindings, 0, sizeof(key.bindings));
  key.attributeCount = 0;
  key.bindingCount = 0;
  if (source.programInputs == nullptr) {
    return nullptr;
  }
  const std::vector<D3D11InputLayout::Element>* elements = source.elements;
  bool slotUsed[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  bool slotPerInstance[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (const SpirvModule::Variable& input : *source.programInputs) {
    if (input.location == ~0u) {
      continue;  // system values such as SV_VertexID
    }
    const D3D11InputLayout::Element* element = nullptr;
    if (elements != nullptr) {
      for (const D3D11InputLayout::Element& candidate : *elements) {
        if (SemanticMatches(input.semantic, candidate.semanticName, candidate.semanticIndex)) {
          element = &candidate;
          break;
        }
      }
    }
    // Returning here leaves the attributes found so far in the key, without bindings; the rule
    // marks the draw as one to drop, and the next call starts from zero.
    if (element == nullptr) {
      return elements == nullptr ? "the vertex program reads inputs but no input layout is bound"
                                 : "a vertex program input has no element in the bound input "
                                   "layout";
    }
    if (key.attributeCount == GpuMaxVertexAttributes) {
      return "the vertex program reads more inputs than a pipeline takes";
    }
    // Attributes follow the order of the program's inputs. POSITION and TEXCOORD from slot 0 and
    // COLOR from slot 2 give three attributes, but only two bindings below, 0 and 2.
    VkVertexInputAttributeDescription& attribute = key.attributes[key.attributeCount++];
    attribute.location = input.location;
    attribute.binding = element->slot;
    attribute.format = LookupFormat(element->format)->vulkan;
    attribute.offset = element->offset;
    slotUsed[element->slot] = true;
    slotPerInstance[element->slot] = element->perInstance;
  }
  // Going through the slots in ascending order lists each used slot once, whatever the order of
  // the inputs. The stride comes with the bound state, as a Direct3D input layout has none.
  for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
    if (slotUsed[slot]) {
      VkVertexInputBindingDescription& binding = key.bindings[key.bindingCount++];
      binding.binding = slot;
      binding.stride = source.strides[slot];
      binding.inputRate =
          slotPerInstance[slot] ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX;
    }
  }
  return nullptr;
}

const char* PipelineKey::SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology) {
  key.primitiveRestart = VK_FALSE;
  switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST:
      key.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST:
      key.topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
      key.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
      return nullptr;
    // Direct3D always cuts strips at the all-ones index.
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP:
      key.topology = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
      key.primitiveRestart = VK_TRUE;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
      key.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
      key.primitiveRestart = VK_TRUE;
      return nullptr;
    // Adjacency is read only by geometry programs, which are not made here.
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ:
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ:
      key.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return "adjacency topologies need a geometry shader, which is not done here";
    default:
      // The key still gets a defined value; the returned rule is what stops the draw.
      key.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return topology == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED
                 ? "no primitive topology is set"
                 : "the primitive topology is not one of the lists and strips drawn here";
  }
}

void PipelineKey::SetTargets(const Source& source) {
  std::memset(key.colorFormats, 0, sizeof(key.colorFormats));
  key.colorCount = source.colorCount;
  for (UINT i = 0; i < source.colorCount; ++i) {
    key.colorFormats[i] = source.colorFormats[i];
  }
  key.depthFormat = source.depthFormat;
  // Without a depth-stencil view the bound depth state has no effect, so leaving it out lets such
  // draws share one pipeline.
  key.depthStencil = GpuDepthStencilState{};
  key.stencilFormat = VK_FORMAT_UNDEFINED;
  if (source.depthFormat == VK_FORMAT_UNDEFINED) {
    return;  // nothing to test against: both tests off
  }
  key.depthStencil.depthTest = source.depthStencil.depthTest;
  key.depthStencil.depthWrite = source.depthStencil.depthWrite;
  key.depthStencil.depthCompare = source.depthStencil.depthCompare;
  // A view without stencil keeps the cleared stencil fields, so the test stays off whatever the
  // bound state asks.
  if (source.stencil) {
    key.stencilFormat = source.depthFormat;
    key.depthStencil.stencilTest = source.depthStencil.stencilTest;
    key.depthStencil.front = source.depthStencil.front;
    key.depthStencil.back = source.depthStencil.back;
  }
}

const char* PipelineKey::SetSamples(const Source& source) {
  std::uint32_t samples = 0;
  bool differ = false;
  auto take = [&](std::uint32_t count) {
    if (count == 0) return;
    differ = differ || (samples != 0 && samples != count);
    samples = count;
  };
  for (UINT i = 0; i < source.colorCount; ++i) {
    take(source.colorSamples[i]);
  }
  take(source.depthSamples);
  // 0 stands for single-sampled as well as for no targets. Counts 4, 0 and 4 with depth 4 give 4;
  // a 4 beside a 1 sets differ, and the rule is returned.
  key.samples = samples > 1 ? samples : 0;
  return differ ? "the bound render targets and depth-stencil view differ in sample count; the "
                  "draw is dropped"
                : nullptr;
}

void PipelineKey::SetLineMode(const Source& source) {
  VkLineRasterizationModeEXT mode = VK_LINE_RASTERIZATION_MODE_DEFAULT_EXT;
  // Reads key.samples, so SetSamples must have run for the current targets. multisampleEnable wins
  // when both line flags are set.
  if (key.samples > 1 && source.lineModes) {
    mode = source.multisampleEnable       ? VK_LINE_RASTERIZATION_MODE_RECTANGULAR_EXT
           : source.antialiasedLineEnable ? VK_LINE_RASTERIZATION_MODE_RECTANGULAR_SMOOTH_EXT
                                          : VK_LINE_RASTERIZATION_MODE_BRESENHAM_EXT;
  }
  key.lineMode = mode;
}

bool PipelineKey::Update(const Source& source, std::uint32_t changed) {
  // A changed part other than the viewport counts as a difference without being compared, at worst
  // costing a search that finds the same pipeline; the viewport is compared below.
  bool differs = (changed & Parts) != 0;
  if (changed & BoundState::Programs) {
    // The programs are part of the pipeline: without them in the key, a
    // draw with other programs but the same state would reuse the first
    // ones.
    key.vertexShader = source.vertexShader;
    key.fragmentShader = source.fragmentShader;
  }
  // A new program reads other inputs and a new layout offers other elements, so either one redoes
  // the matching.
  if (changed & (BoundState::Programs | BoundState::VertexInput)) {
    vertexInputBroken = SetVertexInput(source);
  }
  if (changed & BoundState::Topology) {
    topologyBroken = SetTopology(source.topology);
  }
  if ((changed & BoundState::Viewport) &&
      std::memcmp(&source.viewport, &key.viewport, sizeof(key.viewport)) != 0) {
    key.viewport = source.viewport;
    differs = true;
  }
  if (changed & BoundState::Rasterizer) {
    key.raster = source.raster;
  }
  if (changed & BoundState::Blend) {
    key.blend = source.blend;
    // The copied blend state brings a mask of its own, so the bound one must be written after it.
    key.blend.sampleMask = source.sampleMask;
  }
  if (changed & (BoundState::Targets | BoundState::DepthStencil)) {
    SetTargets(source);
    targetsBroken = SetSamples(source);
    stencilReference = GpuUsesStencilReference(key.depthStencil);
  }
  if (changed & (BoundState::Targets | BoundState::Rasterizer)) {
    SetLineMode(source);
  }
  if (changed & (BoundState::Targets | BoundState::Blend)) {
    blendConstants = GpuUsesBlendConstants(key.blend, key.colorCount);
  }
  return differs;
}
