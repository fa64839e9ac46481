#pragma once

#include "vulkan/gpupipelines.h"
#include "shaderobject.h"

// A pixel program: SPIR-V whose constant buffers are renumbered past the
// vertex stage's, so both stages share one descriptor set.
class D3D11PixelShader : public ShaderObject<ID3D11PixelShader, D3D11PixelShader,
                                             SpirvModule::Stage::Fragment, GpuFragmentUniformBase> {
public:
  using ShaderObject::ShaderObject;

private:
  ~D3D11PixelShader() override;
};
