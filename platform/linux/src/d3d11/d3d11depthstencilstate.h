#pragma once

#include "vulkan/gpupipelines.h"
#include "devicechild.h"

// An immutable depth-stencil state, with the pipeline's depth and stencil
// part that its description comes to, translated once when it is made. The
// device hands out one object per distinct description.
class D3D11DepthStencilState : public DeviceChild<ID3D11DepthStencilState> {
public:
  // Direct3D's state where none is bound.
  static const D3D11_DEPTH_STENCIL_DESC& Default();
  // E_INVALIDARG for a description with a value outside its enumeration; a
  // debug device says which.
  static HRESULT Validate(DeviceServices* device, const D3D11_DEPTH_STENCIL_DESC& desc);
  // desc's part of a pipeline; desc is valid.
  static GpuDepthStencilState Translate(const D3D11_DEPTH_STENCIL_DESC& desc);

  D3D11DepthStencilState(DeviceServices* device, const D3D11_DEPTH_STENCIL_DESC& desc);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) override;

  const D3D11_DEPTH_STENCIL_DESC& Desc() const { return desc; }
  const GpuDepthStencilState& Vulkan() const { return vulkan; }
  bool Matches(const D3D11_DEPTH_STENCIL_DESC& other) const;

private:
  ~D3D11DepthStencilState() override;

  D3D11_DEPTH_STENCIL_DESC desc;
  GpuDepthStencilState vulkan;
};
