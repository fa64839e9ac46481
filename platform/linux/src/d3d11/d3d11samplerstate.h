#pragma once

#include <memory>

#include "devicechild.h"

class GpuSampler;

// An immutable sampler state and the Vulkan sampler its description comes
// to. The device hands out one object per distinct description.
class D3D11SamplerState : public DeviceChild<ID3D11SamplerState> {
public:
  // Direct3D's state where none is bound: trilinear, clamped.
  static const D3D11_SAMPLER_DESC& Default();
  // E_INVALIDARG for a value outside its range, E_NOTIMPL for what the
  // Vulkan device cannot do (a border colour of its own without
  // VK_EXT_custom_border_color, mirror-once without its extension); a debug
  // device says which.
  static HRESULT Validate(DeviceServices* device, const D3D11_SAMPLER_DESC& desc);
  // The Vulkan sampler of a valid desc.
  static HRESULT MakeSampler(DeviceServices* device, const D3D11_SAMPLER_DESC& desc,
                             std::shared_ptr<GpuSampler>* sampler);
  // Finds the device's state for desc or makes one; null state only
  // validates (S_FALSE).
  static HRESULT Create(DeviceServices* device, const D3D11_SAMPLER_DESC& desc,
                        D3D11SamplerState** state);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_SAMPLER_DESC* desc) override;

  GpuSampler& Sampler() const { return *sampler; }
  bool Matches(const D3D11_SAMPLER_DESC& other) const;

private:
  using DeviceChild::DeviceChild;
  ~D3D11SamplerState() override;

  D3D11_SAMPLER_DESC desc{};
  std::shared_ptr<GpuSampler> sampler;
};
