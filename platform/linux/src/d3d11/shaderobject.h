#pragma once

#include <cstdint>
#include <memory>

#include "common/platformnew.h"
#include "devicechild.h"
#include "shaderprogram.h"

// What vertex and pixel shaders are: a device child holding the program of
// its stage, with its constant buffers from UniformBase on. Derived is the
// class that derives from it.
template <typename Interface, typename Derived, SpirvModule::Stage Stage, std::uint32_t UniformBase>
class ShaderObject : public DeviceChild<Interface> {
public:
  // A null shader only checks the code and answers S_FALSE.
  static HRESULT Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                        Derived** shader) {
    ShaderProgram program;
    HRESULT hr = ShaderProgram::Create(device, bytecode, length, Stage, UniformBase,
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

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return this->template QueryThis<ID3D11DeviceChild>(riid, object);
  }

  const SpirvModule& Module() const { return program.Module(); }
  const std::shared_ptr<GpuShader>& Shader() const { return program.Shader(); }

protected:
  using DeviceChild<Interface>::DeviceChild;

private:
  ShaderProgram program;
};
