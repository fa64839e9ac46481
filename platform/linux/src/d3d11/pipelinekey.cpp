#include "pipelinekey.h"

#include <cstring>

#include "formattable.h"

namespace PipelineKey {

bool SemanticMatches(const std::string& semantic, const std::string& elementName,
                     UINT elementIndex) {
  // The index is the semantic's trailing digits; none is index 0.
  std::size_t nameLength = semantic.size();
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
    if (index > ~UINT(0)) {
      return false;
    }
  }
  return index == elementIndex;
}

void SetPrograms(std::uint64_t vertexShader, std::uint64_t fragmentShader, GpuPipelineKey* key) {
  // The programs are part of the pipeline: without them in the key, a draw
  // with other programs but the same state would reuse the first ones.
  key->vertexShader = vertexShader;
  key->fragmentShader = fragmentShader;
}

const char* SetVertexInput(const std::vector<SpirvModule::Variable>& programInputs,
                           const std::vector<D3D11InputLayout::Element>* elements,
                           const UINT* strides, GpuPipelineKey* key) {
  std::memset(key->attributes, 0, sizeof(key->attributes));
  std::memset(key->bindings, 0, sizeof(key->bindings));
  std::memset(key->divisors, 0, sizeof(key->divisors));
  key->attributeCount = 0;
  key->bindingCount = 0;
  bool slotUsed[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  bool slotPerInstance[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  UINT slotStepRate[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (const SpirvModule::Variable& input : programInputs) {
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
    if (element == nullptr) {
      return elements == nullptr ? "the vertex program reads inputs but no input layout is bound"
                                 : "a vertex program input has no element in the bound input "
                                   "layout";
    }
    if (key->attributeCount == GpuMaxVertexAttributes) {
      return "the vertex program reads more inputs than a pipeline takes";
    }
    VkVertexInputAttributeDescription& attribute = key->attributes[key->attributeCount++];
    attribute.location = input.location;
    attribute.binding = element->slot;
    attribute.format = LookupFormat(element->format)->vulkan;
    attribute.offset = element->offset;
    slotUsed[element->slot] = true;
    slotPerInstance[element->slot] = element->perInstance;
    slotStepRate[element->slot] = element->stepRate;
  }
  for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
    if (slotUsed[slot]) {
      key->divisors[key->bindingCount] = slotPerInstance[slot] ? slotStepRate[slot] : 1;
      VkVertexInputBindingDescription& binding = key->bindings[key->bindingCount++];
      binding.binding = slot;
      binding.stride = strides[slot];
      binding.inputRate =
          slotPerInstance[slot] ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX;
    }
  }
  return nullptr;
}

const char* SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology, bool adjacency, GpuPipelineKey* key) {
  key->primitiveRestart = VK_FALSE;
  switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST:
      key->topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST:
      key->topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
      key->topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
      return nullptr;
    // Direct3D always cuts strips at the all-ones index.
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP:
      key->topology = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
      key->primitiveRestart = VK_TRUE;
      return nullptr;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
      key->topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
      key->primitiveRestart = VK_TRUE;
      return nullptr;
    // Without a geometry program the adjacent vertices are only shaded,
    // as in Direct3D; Vulkan has the topologies with its geometry shaders.
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
      key->topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST_WITH_ADJACENCY;
      break;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
      key->topology = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP_WITH_ADJACENCY;
      key->primitiveRestart = VK_TRUE;
      break;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ:
      key->topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST_WITH_ADJACENCY;
      break;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ:
      key->topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP_WITH_ADJACENCY;
      key->primitiveRestart = VK_TRUE;
      break;
    default:
      key->topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
      return topology == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED
                 ? "no primitive topology is set"
                 : "the primitive topology is not one of the lists and strips drawn here";
  }
  if (!adjacency) {
    key->topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    key->primitiveRestart = VK_FALSE;
    return "adjacency topologies need a device with geometry shaders, which this one lacks";
  }
  return nullptr;
}

void SetRaster(const GpuRasterState& raster, GpuPipelineKey* key) {
  key->raster = raster;
}

void SetBlend(const GpuBlendState& blend, UINT sampleMask, GpuPipelineKey* key) {
  key->blend = blend;
  key->blend.sampleMask = sampleMask;
}

void SetTargets(UINT colorCount, const VkFormat* colorFormats, VkFormat depthFormat, bool stencil,
                const GpuDepthStencilState& depthStencil, GpuPipelineKey* key) {
  std::memset(key->colorFormats, 0, sizeof(key->colorFormats));
  key->colorCount = colorCount;
  for (UINT i = 0; i < colorCount; ++i) {
    key->colorFormats[i] = colorFormats[i];
  }
  key->depthFormat = depthFormat;
  key->depthStencil = GpuDepthStencilState{};
  key->stencilFormat = VK_FORMAT_UNDEFINED;
  if (depthFormat == VK_FORMAT_UNDEFINED) {
    return;  // nothing to test against: both tests off
  }
  key->depthStencil.depthTest = depthStencil.depthTest;
  key->depthStencil.depthWrite = depthStencil.depthWrite;
  key->depthStencil.depthCompare = depthStencil.depthCompare;
  if (stencil) {
    key->stencilFormat = depthFormat;
    key->depthStencil.stencilTest = depthStencil.stencilTest;
    key->depthStencil.front = depthStencil.front;
    key->depthStencil.back = depthStencil.back;
  }
}

const char* Build(const Source& source, GpuPipelineKey* key) {
  std::memset(key, 0, sizeof(*key));
  SetPrograms(source.vertexShader, source.fragmentShader, key);
  static const std::vector<SpirvModule::Variable> none;
  const char* broken =
      SetVertexInput(source.programInputs != nullptr ? *source.programInputs : none,
                     source.elements, source.strides, key);
  const char* topology = SetTopology(source.topology, source.adjacency, key);
  SetRaster(source.raster, key);
  SetBlend(source.blend, source.blend.sampleMask, key);
  SetTargets(source.colorCount, source.colorFormats, source.depthFormat, source.stencil,
             source.depthStencil, key);
  return broken != nullptr ? broken : topology;
}

}  // namespace PipelineKey
