#include "d3d11inputlayout.h"

#include "../vulkan/spirvmodule.h"
#include "d3d11devicecontext.h"
#include "formattable.h"
#include "shaderprogram.h"

HRESULT D3D11InputLayout::Create(D3D11Device* device, const D3D11_INPUT_ELEMENT_DESC* descs,
                                 UINT count, const void* bytecode, SIZE_T length,
                                 D3D11InputLayout** result) {
  if ((descs == nullptr && count != 0) || count > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
    return E_INVALIDARG;
  }
  std::vector<Element> elements;
  UINT slotEnd[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& desc = descs[i];
    if (desc.SemanticName == nullptr ||
        desc.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
      return E_INVALIDARG;
    }
    const FormatInfo* format = LookupFormat(desc.Format);
    if (format == nullptr || !format->vertex) {
      return desc.Format == DXGI_FORMAT_UNKNOWN ? E_INVALIDARG : E_NOTIMPL;
    }
    if (desc.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA) {
      if (desc.InstanceDataStepRate != 0) {
        return E_INVALIDARG;
      }
    } else if (desc.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA) {
      // Step rates other than one need a Vulkan extension.
      if (desc.InstanceDataStepRate != 1) {
        return E_NOTIMPL;
      }
    } else {
      return E_INVALIDARG;
    }
    Element element{desc.SemanticName,
                    desc.SemanticIndex,
                    desc.Format,
                    desc.InputSlot,
                    0,
                    desc.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA};
    for (const Element& earlier : elements) {
      if (SameSemanticName(earlier.semanticName, element.semanticName) &&
          earlier.semanticIndex == element.semanticIndex) {
        return E_INVALIDARG;
      }
      if (earlier.slot == element.slot && earlier.perInstance != element.perInstance) {
        return E_INVALIDARG;
      }
    }
    element.offset = desc.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT
                         ? slotEnd[desc.InputSlot]
                         : desc.AlignedByteOffset;
    slotEnd[desc.InputSlot] = element.offset + format->bytes;
    elements.push_back(element);
  }

  // Every input the program reads must come from an element.
  SpirvModule module;
  HRESULT hr = ShaderProgram::Parse(bytecode, length, SpirvModule::Stage::Vertex, &module);
  if (FAILED(hr)) {
    return E_INVALIDARG;
  }
  for (const SpirvModule::Variable& input : module.Inputs()) {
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
    if (!found) {
      return E_INVALIDARG;
    }
  }
  if (result == nullptr) {
    return S_FALSE;
  }
  D3D11InputLayout* layout = new D3D11InputLayout(device);
  layout->elements = std::move(elements);
  *result = layout;
  return S_OK;
}

D3D11InputLayout::~D3D11InputLayout() = default;

const D3D11InputLayout::Element* D3D11InputLayout::Find(const std::string& name, UINT index) const {
  for (const Element& element : elements) {
    if (SameSemanticName(element.semanticName, name) && element.semanticIndex == index) {
      return &element;
    }
  }
  return nullptr;
}

HRESULT STDMETHODCALLTYPE D3D11InputLayout::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11InputLayout)) {
    AddRef();
    *object = static_cast<ID3D11InputLayout*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
