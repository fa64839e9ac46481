#pragma once

#include "vulkan/gpupipelines.h"
#include "devicechild.h"

// An immutable blend state, with the pipeline's output-merger part that its
// description comes to, translated once when it is made. The device hands
// out one object per distinct description.
class D3D11BlendState : public DeviceChild<ID3D11BlendState> {
public:
  // Direct3D's state where none is bound: no blending, every channel
  // written.
  static const D3D11_BLEND_DESC& Default();
  // E_INVALIDARG for a value outside its enumeration or a colour factor for
  // alpha, E_NOTIMPL for what the platform does not do (dual-source
  // factors, and targets that differ where the device blends them alike); a
  // debug device says which.
  static HRESULT Validate(DeviceServices* device, const D3D11_BLEND_DESC& desc);
  // desc's part of a pipeline with the sample mask; desc is valid.
  static GpuBlendState Translate(const D3D11_BLEND_DESC& desc, UINT sampleMask);

  D3D11BlendState(DeviceServices* device, const D3D11_BLEND_DESC& desc);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* desc) override;

  const D3D11_BLEND_DESC& Desc() const { return desc; }
  // With every sample written; the context puts in its sample mask.
  const GpuBlendState& Vulkan() const { return vulkan; }
  bool Matches(const D3D11_BLEND_DESC& other) const;

private:
  ~D3D11BlendState() override;

  D3D11_BLEND_DESC desc;
  GpuBlendState vulkan;
};
