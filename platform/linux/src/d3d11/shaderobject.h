#pragma once

#include <cstdint>
#include <memory>

#include "common/platformnew.h"
#include "devicechild.h"
#include "shaderprogram.h"

// What vertex and pixel shaders are: a device child holding the program of
// its stage, with that stage's bindings. Derived is the class that derives
// from it.
template <typename Interface, typename Derived, SpirvModule::Stage Stage>
class ShaderObject : public DeviceChild<Interface> {
public:
  // A null shader only checks the code and answers S_FALSE.
  static HRESULT Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                        Derived** shader) {
    ShaderProgram program;
    HRESULT hr = ShaderProgram::Create(device, bytecode, length, Stage,
                                       shader != nullptr ? &program : nullptr);
    if (hr != S_OK) {
      return hr;
    }
    Derived* made = new (OrNull) Derived(device);
    if (made == nullptr) {
      return E_OUTOFMEMORY;
    }
    made->program = std::move(program);
    *shader = made;
    return S_OK;
  }

  const SpirvModule& Module() const { return program.Module(); }
  const std::shared_ptr<GpuShader>& Shader() const { return program.Shader(); }
  const ShaderProgram& Program() const { return program; }
  // The program to draw with after vertex (ShaderProgram::LinkedTo).
  template <typename Vertex>
  const GpuShader* LinkedTo(const Vertex& vertex) {
    return program.LinkedTo(this->Owner(), vertex.Program());
  }

protected:
  using DeviceChild<Interface>::DeviceChild;

private:
  ShaderProgram program;
};
