#pragma once

#include <memory>

#include "../vulkan/spirvmodule.h"
#include "devicechild.h"

class GpuShader;

// A vertex program: SPIR-V whose inputs carry their HLSL semantics, so that
// input layouts can be matched to it by name and index.
class D3D11VertexShader : public DeviceChild<ID3D11VertexShader> {
public:
  static HRESULT Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                        D3D11VertexShader** shader);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  const SpirvModule& Module() const { return module; }
  const std::shared_ptr<GpuShader>& Shader() const { return shader; }

private:
  using DeviceChild::DeviceChild;
  ~D3D11VertexShader() override;

  SpirvModule module;
  std::shared_ptr<GpuShader> shader;
};

// Checks that code is a vertex program this platform can run; fills module.
HRESULT ParseVertexProgram(const void* bytecode, SIZE_T length, SpirvModule* module);
