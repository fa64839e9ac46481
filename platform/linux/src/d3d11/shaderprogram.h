#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <d3d11.h>

#include "vulkan/spirvmodule.h"

class DeviceServices;
class GpuShader;

// What vertex and pixel shaders share: SPIR-V of one stage, checked, with
// its constant buffers, textures and samplers renumbered to that stage's
// bindings (ShaderBindings), and the Vulkan module made from it. DXBC
// (Direct3D's own bytecode, as its compilers make it) is translated to
// SPIR-V first, and its inputs named from its input signature; the
// platform's compile call makes SPIR-V directly.
class ShaderProgram {
public:
  // Checks that code is a program of stage this platform can run; fills
  // module. A refusal names the broken rule in *rule.
  static HRESULT Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                       SpirvModule* module, std::string* rule);

  // Parses, then builds the program with its bindings moved to the stage's.
  // A null program only checks the code and answers S_FALSE. A debug
  // device says why it refuses the code.
  static HRESULT Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                        SpirvModule::Stage stage, ShaderProgram* program);

  const SpirvModule& Module() const { return module; }
  const std::shared_ptr<GpuShader>& Shader() const { return shader; }

  // The pixel program to draw with after vertex: this one when its inputs
  // are where vertex writes their semantics, else a copy with them moved
  // there, made once for each vertex program (the two kinds of bytecode
  // number their varyings apart: the HLSL compiler in the order of
  // declaration, the DXBC translator by register). This one when a copy
  // cannot be made. Each pairing is worked out once.
  const GpuShader* LinkedTo(DeviceServices* device, const ShaderProgram& vertex);

private:
  const GpuShader* Link(DeviceServices* device, const ShaderProgram& vertex);
  static HRESULT ParseDxbc(const void* bytecode, SIZE_T length, SpirvModule* module,
                           std::string* rule);

  SpirvModule module;
  std::shared_ptr<GpuShader> shader;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<GpuShader>>> linked;  // by vertex id
};
