#include "shaderprogram.h"

#include "common/debugreport.h"
#include "vulkan/gpupipelines.h"
#include "deviceservices.h"

HRESULT ShaderProgram::Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                             SpirvModule* module, const char** rule) {
  if (bytecode == nullptr) {
    return DebugReport::Broken(rule, E_INVALIDARG, "pShaderBytecode is null");
  }
  if (!module->Parse(bytecode, length) || module->GetStage() != stage) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "the bytecode is not a SPIR-V program of this stage");
  }
  if (module->HasOtherResources()) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "the program uses resources other than constant buffers, which "
                               "are not done here");
  }
  for (const SpirvModule::UniformBuffer& buffer : module->UniformBuffers()) {
    if (buffer.binding >= GpuUniformSlotsPerStage) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a constant buffer is bound past the stage's slots");
    }
  }
  return S_OK;
}

HRESULT ShaderProgram::Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                              SpirvModule::Stage stage, std::uint32_t uniformBase,
                              ShaderProgram* program) {
  SpirvModule module;
  const char* rule = nullptr;
  HRESULT hr = Parse(bytecode, length, stage, &module, &rule);
  if (FAILED(hr)) {
    DebugReport::Refused(device->Debug(),
                         stage == SpirvModule::Stage::Vertex ? "ID3D11Device::CreateVertexShader"
                                                             : "ID3D11Device::CreatePixelShader",
                         rule);
  }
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
