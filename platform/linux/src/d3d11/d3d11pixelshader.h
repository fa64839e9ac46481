#pragma once

#include "vulkan/gpupipelines.h"
#include "shaderobject.h"

// A pixel program: SPIR-V whose bindings are renumbered past the vertex
// stage's, so both stages share one descriptor set.
class D3D11PixelShader
    : public ShaderObject<ID3D11PixelShader, D3D11PixelShader, SpirvModule::Stage::Fragment> {
public:
  using ShaderObject::ShaderObject;

private:
  ~D3D11PixelShader() override;
};
