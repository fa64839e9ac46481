/*
 * Checks a vertex layout's element descriptions and builds the layout object from them. Make tests
 * each element alone and then against the earlier ones, settling its byte offset on the way, and
 * afterwards matches the vertex program's inputs to the elements by semantic. The object is
 * allocated only when everything has passed, so a refusal has nothing to undo. Find later looks
 * elements up by the same semantic rule.
 */
#include "d3d11inputlayout.h"

#include <new>

#include "common/debugreport.h"
#include "vulkan/spirvmodule.h"
#include "deviceservices.h"
#include "formattable.h"
#include "shaderprogram.h"

HRESULT D3D11InputLayout::Create(DeviceServices* device, const D3D11_INPUT_ELEMENT_DESC* descs,
                                 UINT count, const void* bytecode, SIZE_T length,
                                 D3D11InputLayout** result) {
  // Out of memory for the elements or the program's reading throws to the
  // device's call, which answers E_OUTOFMEMORY.
  return Make(device, descs, count, bytecode, length, result);
}

// Writes *result only on success; each failure leaves it as the caller had it.
HRESULT D3D11InputLayout::Make(DeviceServices* device, const D3D11_INPUT_ELEMENT_DESC* descs,
                               UINT count, const void* bytecode, SIZE_T length,
                               D3D11InputLayout** result) {
  const bool debug = device->Debug();
  auto refuse = [debug](HRESULT hr, const char* rule) {
    DebugReport::Refused(debug, "ID3D11Device::CreateInputLayout", rule);
    return hr;
  };
  // A null array is accepted with a count of 0. The layout then has no elements, and passes only
  // if the program has no input with a location.
  if (descs == nullptr && count != 0) {
    return refuse(E_INVALIDARG, "pInputElementDescs is null");
  }
  if (count > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
    return refuse(E_INVALIDARG, "NumElements is more than 32");
  }
  std::vector<Element> elements;
  // For each input slot, the byte just past the element last described in it, which is where an
  // appended element goes.
  UINT slotEnd[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& desc = descs[i];
    if (desc.SemanticName == nullptr) {
      return refuse(E_INVALIDARG, "an element has no SemanticName");
    }
    // Has to come before slotEnd is indexed by InputSlot below.
    if (desc.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
      return refuse(E_INVALIDARG, "an element's InputSlot is past the 32 input slots");
    }
    const FormatInfo* format = LookupFormat(desc.Format);
    if (format == nullptr || !format->vertex) {
      return desc.Format == DXGI_FORMAT_UNKNOWN
                 ? refuse(E_INVALIDARG, "an element's Format is DXGI_FORMAT_UNKNOWN")
                 : refuse(E_NOTIMPL, "an element's Format is not a vertex format done here");
    }
    if (desc.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA) {
      if (desc.InstanceDataStepRate != 0) {
        return refuse(E_INVALIDARG, "a per-vertex element has an InstanceDataStepRate");
      }
    } else if (desc.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA) {
      // Step rates other than one need a Vulkan extension.
      if (desc.InstanceDataStepRate != 1 && !device->Gpu().InstanceDivisorSupported()) {
        // A step rate of 0 differs from 1 as well, so it needs the same support.
        return refuse(E_NOTIMPL,
                      "an InstanceDataStepRate other than 1 is not done on this Vulkan device");
      }
    } else {
      return refuse(E_INVALIDARG,
                    "an element's InputSlotClass is not a D3D11_INPUT_CLASSIFICATION");
    }
    Element element{desc.SemanticName,
                    desc.SemanticIndex,
                    desc.Format,
                    desc.InputSlot,
                    0,
                    desc.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA,
                    desc.InstanceDataStepRate};
    // Comparing with the earlier elements only meets each pair once, at most 496 pairs for 32
    // elements.
    for (const Element& earlier : elements) {
      if (SameSemanticName(earlier.semanticName, element.semanticName) &&
          earlier.semanticIndex == element.semanticIndex) {
        return refuse(E_INVALIDARG, "two elements have the same semantic");
      }
      // Tested before the step rates: per-vertex elements all have rate 0, so the next test can
      // only catch two per-instance elements, for example with rates 1 and 2.
      if (earlier.slot == element.slot && earlier.perInstance != element.perInstance) {
        return refuse(E_INVALIDARG, "one input slot has per-vertex and per-instance elements");
      }
      // Vulkan steps a whole buffer binding at one rate.
      if (earlier.slot == element.slot && earlier.stepRate != element.stepRate) {
        return refuse(E_NOTIMPL,
                      "elements of one input slot step at different InstanceDataStepRates, "
                      "which is not done here");
      }
    }
    // In an empty slot, an appended 12-byte element gets offset 0 and moves the end to 12; an
    // appended 8-byte one then gets 12 and moves it to 20. An explicit offset moves the end too,
    // so a later append follows that element.
    element.offset = desc.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT
                         ? slotEnd[desc.InputSlot]
                         : desc.AlignedByteOffset;
    slotEnd[desc.InputSlot] = element.offset + format->bytes;
    elements.push_back(element);
  }

  // Every input the program reads must come from an element.
  SpirvModule module;
  std::string unused;
  HRESULT hr = ShaderProgram::Parse(bytecode, length, SpirvModule::Stage::Vertex, &module, &unused);
  if (FAILED(hr)) {
    // Whatever Parse answered, the caller sees E_INVALIDARG.
    return refuse(E_INVALIDARG, "the shader bytecode is not a vertex program");
  }
  for (const SpirvModule::Variable& input : module.Inputs()) {
    // An input without a location is not fed from a vertex buffer, so no element is asked for.
    if (input.location == ~0u) {
      continue;  // system values such as SV_VertexID
    }
    std::string name;
    UINT index = 0;
    SplitSemantic(input.semantic, &name, &index);
    bool found = false;
    for (const Element& element : elements) {
      found =
          found || (SameSemanticName(element.semanticName, name) && element.semanticIndex == index);
    }
    // Only name and index have to agree; formats are not compared, and elements the program does
    // not read are allowed.
    if (!found) {
      return refuse(E_INVALIDARG, "a vertex program input has no element of its semantic");
    }
  }
  // Asked only after every check, so a call without a result pointer still validates fully, and
  // S_FALSE tells it that nothing was made.
  if (result == nullptr) {
    return S_FALSE;
  }
  D3D11InputLayout* layout = new (std::nothrow) D3D11InputLayout(device);
  if (layout == nullptr) {
    return E_OUTOFMEMORY;
  }
  // Moving the vector does not allocate, so nothing can throw here and leak the new layout.
  layout->elements = std::move(elements);
  *result = layout;
  return S_OK;
}

D3D11InputLayout::~D3D11InputLayout() = default;

// Make refuses duplicate semantics, so the first match is the only one. The pointer leads into
// this layout's own elements and must not outlive it; null means there is no such element.
const D3D11InputLayout::Element* D3D11InputLayout::Find(const std::string& name, UINT index) const {
  for (const Element& element : elements) {
    if (SameSemanticName(element.semanticName, name) && element.semanticIndex == index) {
      return &element;
    }
  }
  return nullptr;
}
