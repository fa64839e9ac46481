#include "shaderprogram.h"

#include "common/debugreport.h"
#include "common/shaderbindings.h"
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
                               "the program uses resources other than constant buffers, 2-D and "
                               "cube textures and samplers, which are not done here");
  }
  using namespace ShaderBindings;
  for (const SpirvModule::Resource& resource : module->Resources()) {
    const std::uint32_t binding = resource.binding;
    bool inRange = false;
    switch (resource.kind) {
      case SpirvModule::Kind::UniformBuffer:
        inRange =
            binding >= ConstantBufferBase && binding < ConstantBufferBase + ConstantBufferSlots;
        break;
      case SpirvModule::Kind::Image:
        inRange =
            binding >= ShaderResourceBase && binding < ShaderResourceBase + ShaderResourceSlots;
        break;
      case SpirvModule::Kind::Sampler:
        inRange = binding >= SamplerBase && binding < SamplerBase + SamplerSlots;
        break;
    }
    if (!inRange) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a constant buffer, texture or sampler is bound past its kind's "
                                 "slots");
    }
  }
  if (module->Resources().size() > GpuMaxBindings) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "the program reads more than 32 constant buffers, textures and "
                               "samplers, which is not done here");
  }
  return S_OK;
}

HRESULT ShaderProgram::Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                              SpirvModule::Stage stage, ShaderProgram* program) {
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
  module.ShiftBindings(ShaderBindings::StageBase(
      stage == SpirvModule::Stage::Vertex ? ShaderBindings::Vertex : ShaderBindings::Pixel));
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
