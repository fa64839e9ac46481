/*
 * Turns shader bytecode into a checked SPIR-V module and a Vulkan shader, and matches a pixel
 * program's inputs to the vertex program drawn with it. Creation parses DXBC through a translator
 * or SPIR-V directly, checks the resources against the binding slots, then shifts the bindings for
 * the stage. Direct3D pairs stages by semantic but Vulkan by location, so LinkedTo looks for a
 * variant already made for the vertex program and otherwise has Link build one. Variants are kept
 * in linked, keyed by the vertex shader's id.
 */
#include "shaderprogram.h"

#include <cstring>
#include <new>

#include "common/debugreport.h"
#include "common/shaderbindings.h"
#include "compiler/dxbcprocess.h"
#include "vulkan/gpupipelines.h"
#include "deviceservices.h"

namespace {

// Compares the name and the number apart, so the index is matched as a value and not as text.
bool SameSemantic(const std::string& a, const std::string& b) {
  std::string aName, bName;
  std::uint32_t aIndex = 0, bIndex = 0;
  SplitSemantic(a, &aName, &aIndex);
  SplitSemantic(b, &bName, &bIndex);
  return aIndex == bIndex && SameSemanticName(aName, bName);
}

// Where vertex writes semantic, or ~0u.
std::uint32_t OutputLocation(const SpirvModule& vertex, const std::string& semantic) {
  for (const SpirvModule::Variable& output : vertex.Outputs()) {
    // ~0u marks an output without a location. An empty semantic matches nothing, so unnamed
    // variables are not paired with each other.
    if (output.location != ~0u && !semantic.empty() && SameSemantic(output.semantic, semantic)) {
      return output.location;
    }
  }
  return ~0u;
}

// Lets a failed check store its message and return its code in one statement.
HRESULT Broken(std::string* rule, HRESULT hr, const std::string& text) {
  *rule = text;
  return hr;
}

// DXBC containers start with these four bytes; SPIR-V with its magic word.
bool IsDxbc(const void* bytecode, SIZE_T length) {
  // The length is tested first so that the comparison never reads past a shorter input.
  return length >= 4 && std::memcmp(bytecode, "DXBC", 4) == 0;
}

}  // namespace

// Translates the bytecode, parses the result and then attaches semantics to its variables. The
// naming is what lets Link pair stages later, because the SPIR-V is matched by location alone.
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
    // System values are skipped: they are not paired by semantic between the stages here.
    if (element.systemValue != 0) {
      continue;
    }
    // The name and index are joined into one string, so TEXCOORD with index 1 becomes TEXCOORD1;
    // SameSemantic splits it again.
    module->NameInput(element.registerIndex,
                      element.semanticName + std::to_string(element.semanticIndex));
  }
  for (const DxbcWire::Element& element : reply.outputs) {
    if (element.systemValue == 0) {
      module->NameOutput(element.registerIndex,
                         element.semanticName + std::to_string(element.semanticIndex));
    }
  }
  return S_OK;
}

// Accepts either kind of bytecode and puts both through the same checks. The first failure wins,
// and its code tells invalid input (E_INVALIDARG) from a valid program that uses something
// unsupported (E_NOTIMPL).
HRESULT ShaderProgram::Parse(const void* bytecode, SIZE_T length, SpirvModule::Stage stage,
                             SpirvModule* module, std::string* rule) {
  if (bytecode == nullptr) {
    return Broken(rule, E_INVALIDARG, "pShaderBytecode is null");
  }
  if (IsDxbc(bytecode, length)) {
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
  // Checks the binding numbers as the program states them, before Create shifts them for the
  // stage. Each kind has a half-open range: a base of 16 with 8 slots would accept 16 to 23 and
  // refuse 24.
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

// Checks the code even when program is null, then stops before any Vulkan object is made. A given
// program is written only after everything has succeeded, so on failure it keeps its former
// contents.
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
  // This has to come after the range checks in Parse, which expect unshifted numbers, and before
  // DeviceWords supplies the code for the shader.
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

// Returns a borrowed pointer: the shader belongs to this program, through linked or its own shader
// member. Both programs must have been created, since their shaders are used without a null test.
const GpuShader* ShaderProgram::LinkedTo(DeviceServices* device, const ShaderProgram& vertex) {
  const std::uint64_t vertexId = vertex.shader->Id();
  for (const auto& made : linked) {
    if (made.first == vertexId) {
      return made.second.get();
    }
  }
  return Link(device, vertex);
}

// Builds the variant for one vertex program. If the vertex program writes TEXCOORD0 at 2 and this
// one reads it at 1, the input moves to 2. When no matched input differs, no new Vulkan shader is
// made.
const GpuShader* ShaderProgram::Link(DeviceServices* device, const ShaderProgram& vertex) {
  const std::vector<SpirvModule::Variable>& inputs = module.Inputs();
  bool moved = false;
  for (const SpirvModule::Variable& input : inputs) {
    const std::uint32_t location = OutputLocation(vertex.module, input.semantic);
    moved = moved || (location != ~0u && input.location != ~0u && location != input.location);
  }
  // Copying the module, making the shader and growing the list can all run out of memory; the
  // handler then falls back to the unmoved shader.
  try {
    // Starts as this program's own shader, so a pairing that needs no move shares it instead of
    // duplicating it.
    std::shared_ptr<GpuShader> made = shader;
    if (moved) {
      SpirvModule relocated = module;
      // Inputs that no output feeds go past every location the vertex
      // program writes, where they read nothing.
      std::uint32_t spare = 0;
      // Finds one past the highest location written: outputs at 0, 1 and 4 give spare = 5, so
      // unmatched inputs go to 5, 6 and so on without sharing a location.
      for (const SpirvModule::Variable& output : vertex.module.Outputs()) {
        if (output.location != ~0u && output.location >= spare) {
          spare = output.location + 1;
        }
      }
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Inputs without a location are left as they are. The loop reads the original module while
        // changing the copy, so earlier moves do not affect later lookups.
        if (inputs[i].location != ~0u) {
          const std::uint32_t location = OutputLocation(vertex.module, inputs[i].semantic);
          relocated.MoveInput(i, location != ~0u ? location : spare++);
        }
      }
      if (GpuShader::Create(device->Gpu(), relocated.DeviceWords(), relocated.EntryPoint(),
                            &made) != VK_SUCCESS) {
        // The fallback is not added to linked, so the next call with this vertex program tries
        // again.
        return shader.get();
      }
    }
    // Unmoved pairings are recorded too, which spares later draws the comparison of semantics.
    linked.emplace_back(vertex.shader->Id(), std::move(made));
    return linked.back().second.get();
  } catch (const std::bad_alloc&) {
    return shader.get();
  }
}
