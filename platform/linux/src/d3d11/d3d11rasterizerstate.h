#pragma once

#include "vulkan/gpupipelines.h"
#include "devicechild.h"

// An immutable rasterizer state, with the pipeline's rasterizer part that its
// description comes to, translated once when it is made. The device hands
// out one object per distinct description.
class D3D11RasterizerState : public DeviceChild<ID3D11RasterizerState> {
public:
  // What the Vulkan device can do of what a description may ask for.
  struct Features {
    bool nonSolidFill = false;
    bool depthClamp = false;
    bool depthBiasClamp = false;
    float depthBiasUnit = 1.0f;  // see GpuDevice::DepthBiasUnit
  };

  // Direct3D's state where none is bound.
  static const D3D11_RASTERIZER_DESC& Default();
  // E_INVALIDARG for a value outside its enumeration; a debug device says
  // which.
  static HRESULT Validate(DeviceServices* device, const D3D11_RASTERIZER_DESC& desc);
  // desc's part of a pipeline on a device with features; desc is valid.
  static GpuRasterState Translate(const D3D11_RASTERIZER_DESC& desc, const Features& features);
  static Features FeaturesOf(const DeviceServices& device);

  D3D11RasterizerState(DeviceServices* device, const D3D11_RASTERIZER_DESC& desc);

  void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* desc) override;

  const D3D11_RASTERIZER_DESC& Desc() const { return desc; }
  const GpuRasterState& Vulkan() const { return vulkan; }
  bool Matches(const D3D11_RASTERIZER_DESC& other) const;

private:
  ~D3D11RasterizerState() override;

  D3D11_RASTERIZER_DESC desc;
  GpuRasterState vulkan;
};
