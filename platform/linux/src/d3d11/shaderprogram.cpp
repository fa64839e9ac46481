#include "shaderprogram.h"

#include <cstring>

#include "common/debugreport.h"
#include "common/shaderbindings.h"
#include "compiler/dxbcprocess.h"
#include "vulkan/gpupipelines.h"
#include "vulkan/spirvpointsize.h"
#include "deviceservices.h"

namespace {

HRESULT Broken(std::string* rule, HRESULT hr, const std::string& text) {
  *rule = text;
  return hr;
}

// DXBC containers start with these four bytes; SPIR-V with its magic word.
bool IsDxbc(const void* bytecode, SIZE_T length) {
  return length >= 4 && std::memcmp(bytecode, "DXBC", 4) == 0;
}

}  // namespace

HRESULT ShaderProgram::ParseDxbc(const void* bytecode, SIZE_T length, SpirvModule* module,
                                 std::string* rule) {
  DxbcWire::Reply reply;
  std::string failure;
  HRESULT hr = DxbcProcess::Translate(bytecode, length, reply, failure);
  if (FAILED(hr)) {
    return Broken(rule, hr, "the DXBC bytecode could not be translated: " + failure);
  }
  if (!module->Parse(reply.spirv.data(), reply.spirv.size())) {
    return Broken(rule, E_INVALIDARG, "the DXBC bytecode's translation is not a SPIR-V program");
  }
  // The translator puts each input at its register's location; the
  // signature says which semantic that register holds.
  for (const DxbcWire::Element& element : reply.inputs) {
    if (element.systemValue != 0) {
      continue;
    }
    module->NameInput(element.registerIndex,
                      element.semanticName + std::to_string(element.semanticIndex));
  }
  return S_OK;
}

HRESULT ShaderProgram::Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                             SpirvModule* module, std::string* rule) {
  if (bytecode == nullptr) {
    return Broken(rule, E_INVALIDARG, "pShaderBytecode is null");
  }
  const bool dxbc = IsDxbc(bytecode, length);
  if (dxbc) {
    HRESULT hr = ParseDxbc(bytecode, length, module, rule);
    if (FAILED(hr)) {
      return hr;
    }
  } else if (!module->Parse(bytecode, length)) {
    return Broken(rule, E_INVALIDARG, "the bytecode is neither DXBC nor SPIR-V");
  }
  if (module->GetStage() != stage) {
    return Broken(rule, E_INVALIDARG, "the bytecode is not a program of this stage");
  }
  if (module->HasOtherResources()) {
    return Broken(rule, E_NOTIMPL,
                  "the program uses resources other than constant buffers, 2-D and cube "
                  "textures and samplers, which are not done here");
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
      case SpirvModule::Kind::Sampler:
        // The translator numbers textures and samplers from 0, as it does
        // constant buffers; they are not yet moved to their kinds' bases.
        if (dxbc) {
          return Broken(rule, E_NOTIMPL,
                        "DXBC programs that read textures or samplers are not done here");
        }
        inRange = resource.kind == SpirvModule::Kind::Image
                      ? binding >= ShaderResourceBase &&
                            binding < ShaderResourceBase + ShaderResourceSlots
                      : binding >= SamplerBase && binding < SamplerBase + SamplerSlots;
        break;
    }
    if (!inRange) {
      return Broken(rule, E_INVALIDARG,
                    "a constant buffer, texture or sampler is bound past its kind's slots");
    }
  }
  if (module->Resources().size() > GpuMaxBindings) {
    return Broken(rule, E_NOTIMPL,
                  "the program reads more than 32 constant buffers, textures and samplers, "
                  "which is not done here");
  }
  return S_OK;
}

HRESULT ShaderProgram::Create(DeviceServices* device, const void* bytecode, SIZE_T length,
                              SpirvModule::Stage stage, ShaderProgram* program) {
  SpirvModule module;
  std::string rule;
  HRESULT hr = Parse(bytecode, length, stage, &module, &rule);
  if (FAILED(hr)) {
    DebugReport::Refused(device->Debug(),
                         stage == SpirvModule::Stage::Vertex ? "ID3D11Device::CreateVertexShader"
                                                             : "ID3D11Device::CreatePixelShader",
                         rule.c_str());
  }
  if (FAILED(hr) || program == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  module.ShiftBindings(ShaderBindings::StageBase(
      stage == SpirvModule::Stage::Vertex ? ShaderBindings::Vertex : ShaderBindings::Pixel));
  std::vector<std::uint32_t> words = module.DeviceWords();
  // Point lists draw only where the program writes a point size.
  SpirvPointSize::Add(&words);
  std::shared_ptr<GpuShader> shader;
  VkResult made = GpuShader::Create(device->Gpu(), words, module.EntryPoint(), &shader);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  program->module = std::move(module);
  program->shader = std::move(shader);
  return S_OK;
}
