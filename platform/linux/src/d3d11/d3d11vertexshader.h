#pragma once

#include <memory>

#include "devicechild.h"
#include "shaderprogram.h"

// A vertex program: SPIR-V whose inputs carry their HLSL semantics, so that
// input layouts can be matched to it by name and index.
class D3D11VertexShader : public DeviceChild<ID3D11VertexShader> {
public:
  static HRESULT Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                        D3D11VertexShader** shader);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  const SpirvModule& Module() const { return program.Module(); }
  const std::shared_ptr<GpuShader>& Shader() const { return program.Shader(); }

private:
  using DeviceChild::DeviceChild;
  ~D3D11VertexShader() override;

  ShaderProgram program;
};
