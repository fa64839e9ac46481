#pragma once

#include "vulkan/gpupipelines.h"
#include "shaderobject.h"

// A vertex program: SPIR-V whose inputs carry their HLSL semantics, so that
// input layouts can be matched to it by name and index.
class D3D11VertexShader : public ShaderObject<ID3D11VertexShader, D3D11VertexShader,
                                              SpirvModule::Stage::Vertex, GpuVertexUniformBase> {
public:
  using ShaderObject::ShaderObject;

private:
  ~D3D11VertexShader() override;
};
