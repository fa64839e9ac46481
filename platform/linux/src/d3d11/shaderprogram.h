#pragma once

#include <cstdint>
#include <memory>

#include <d3d11.h>

#include "vulkan/spirvmodule.h"

class DeviceServices;
class GpuShader;

// What vertex and pixel shaders share: SPIR-V of one stage, checked, with
// its constant buffers renumbered to that stage's slots, and the Vulkan
// module made from it.
class ShaderProgram {
public:
  // Checks that code is a program of stage this platform can run; fills
  // module. A refusal names the broken rule in *rule.
  static HRESULT Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                       SpirvModule* module, const char** rule);

  // Parses, then builds the program with constant buffers from uniformBase
  // on. A null program only checks the code and answers S_FALSE. A debug
  // device says why it refuses the code.
  static HRESULT Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                        SpirvModule::Stage stage, std::uint32_t uniformBase,
                        ShaderProgram* program);

  const SpirvModule& Module() const { return module; }
  const std::shared_ptr<GpuShader>& Shader() const { return shader; }

private:
  SpirvModule module;
  std::shared_ptr<GpuShader> shader;
};
