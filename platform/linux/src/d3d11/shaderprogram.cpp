#include "shaderprogram.h"

#include "../vulkan/gpupipelines.h"
#include "deviceservices.h"

HRESULT ShaderProgram::Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                             SpirvModule* module) {
  if (bytecode == nullptr || !module->Parse(bytecode, length) || module->GetStage() != stage) {
    return E_INVALIDARG;
  }
  if (module->HasOtherResources()) {
    return E_NOTIMPL;
  }
  for (const SpirvModule::UniformBuffer& buffer : module->UniformBuffers()) {
    if (buffer.binding >= GpuUniformSlotsPerStage) {
      return E_INVALIDARG;
    }
  }
  return S_OK;
}

HRESULT ShaderProgram::Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                              SpirvModule::Stage stage, std::uint32_t uniformBase,
                              ShaderProgram* program) {
  SpirvModule module;
  HRESULT hr = Parse(bytecode, length, stage, &module);
  if (FAILED(hr) || program == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  module.ShiftBindings(uniformBase);
  std::shared_ptr<GpuShader> shader;
  VkResult made =
      GpuShader::Create(device->Gpu(), module.DeviceWords(), module.EntryPoint(), &shader);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  program->module = std::move(module);
  program->shader = std::move(shader);
  return S_OK;
}
