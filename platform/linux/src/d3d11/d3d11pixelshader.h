#pragma once

#include <memory>

#include "devicechild.h"
#include "shaderprogram.h"

// A pixel program: SPIR-V whose constant buffers are renumbered past the
// vertex stage's, so both stages share one descriptor set.
class D3D11PixelShader : public DeviceChild<ID3D11PixelShader> {
public:
  static HRESULT Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                        D3D11PixelShader** shader);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  const SpirvModule& Module() const { return program.Module(); }
  const std::shared_ptr<GpuShader>& Shader() const { return program.Shader(); }

private:
  using DeviceChild::DeviceChild;
  ~D3D11PixelShader() override;

  ShaderProgram program;
};
