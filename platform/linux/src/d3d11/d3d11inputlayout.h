#pragma once

#include <string>
#include <vector>

#include "devicechild.h"

// A vertex input layout: the elements with their offsets resolved. They are
// matched to a vertex program's inputs by semantic name and index when a
// draw builds its pipeline.
class D3D11InputLayout : public DeviceChild<ID3D11InputLayout> {
public:
  struct Element {
    std::string semanticName;
    UINT semanticIndex;
    DXGI_FORMAT format;
    UINT slot;
    UINT offset;
    bool perInstance;
    // Instances that read one element before the next (0: all read the
    // first); 0 for per-vertex data.
    UINT stepRate = 0;
  };

  static HRESULT Create(DeviceServices* device, const D3D11_INPUT_ELEMENT_DESC* elements,
                        UINT count, const void* bytecode, SIZE_T length, D3D11InputLayout** layout);

  const std::vector<Element>& Elements() const { return elements; }
  // The element for a semantic, or null.
  const Element* Find(const std::string& name, UINT index) const;

private:
  static HRESULT Make(DeviceServices* device, const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                      const void* bytecode, SIZE_T length, D3D11InputLayout** layout);
  using DeviceChild::DeviceChild;
  ~D3D11InputLayout() override;

  std::vector<Element> elements;
};
