/*
 * Turns DXBC bytecode into a reply holding SPIR-V and both signatures, or the reason there is
 * none. Translate reads the input signature through vkd3d-shader and the output signature through
 * DxbcSignature, has Bindings give each declared register its place, compiles with those bindings,
 * and lets Invalidity check the result before it is copied out. One messages pointer passes
 * through the library calls, so it must be freed and cleared between them. The reply starts as
 * refused and becomes translated only at the very end.
 */
#include "dxbctranslator.h"

// The library's header uses size_t without declaring it.
#include <cstddef>

#include <vector>

#include <spirv-tools/libspirv.h>
#include <vkd3d_shader.h>

#include "common/shaderbindings.h"
#include "dxbcsignature.h"

namespace {

// Covers the library's codes that have a wording of their own; others share the last one.
const char* ErrorName(int result) {
  switch (result) {
    case VKD3D_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case VKD3D_ERROR_INVALID_ARGUMENT:
      return "the bytecode is malformed";
    case VKD3D_ERROR_INVALID_SHADER:
      return "the program is not valid";
    case VKD3D_ERROR_NOT_IMPLEMENTED:
      return "the program uses what the translator does not do";
    default:
      return "the translator failed";
  }
}

// Takes over messages, which may be null: the text is copied into the reply and then freed, so the
// caller must not touch it afterwards. The reply is a new one, so signature elements gathered
// before the failure are not sent. Only the library's out-of-memory code keeps a status of its
// own; other failures count as refused bytecode.
DxbcWire::Reply Refused(int result, const char* what, char* messages) {
  DxbcWire::Reply reply;
  reply.status = result == VKD3D_ERROR_OUT_OF_MEMORY ? DxbcWire::Status::OutOfMemory
                                                     : DxbcWire::Status::Refused;
  reply.messages = std::string(what) + ": " + ErrorName(result) + "\n";
  if (messages != nullptr) {
    reply.messages += messages;
  }
  vkd3d_shader_free_messages(messages);
  return reply;
}

// The library can translate malformed bytecode into malformed SPIR-V, which
// would reach the Vulkan driver; the validator's first complaint, or empty
// when the words are valid.
std::string Invalidity(const vkd3d_shader_code& spirv) {
  spv_context context = spvContextCreate(SPV_ENV_VULKAN_1_0);
  // Without a validator the words are unchecked, so this counts as a complaint and the translation
  // is refused.
  if (context == nullptr) {
    return "the SPIR-V validator could not be made";
  }
  // The validator counts 32-bit words where the library counts bytes: 400 bytes are 100 words.
  spv_const_binary_t binary{static_cast<const std::uint32_t*>(spirv.code),
                            spirv.size / sizeof(std::uint32_t)};
  spv_diagnostic diagnostic = nullptr;
  const spv_result_t result = spvValidate(context, &binary, &diagnostic);
  std::string complaint;
  if (result != SPV_SUCCESS) {
    // Copied into the string here, because the diagnostic that owns the text is destroyed below.
    complaint = diagnostic != nullptr && diagnostic->error != nullptr ? diagnostic->error
                                                                      : "the SPIR-V is not valid";
  }
  spvDiagnosticDestroy(diagnostic);
  spvContextDestroy(context);
  return complaint;
}

// The binding of each register the bytecode declares, from the library's
// scan of its descriptors.
int Bindings(const vkd3d_shader_code& source, std::vector<vkd3d_shader_resource_binding>& out,
             char** messages) {
  vkd3d_shader_scan_descriptor_info scan{};
  scan.type = VKD3D_SHADER_STRUCTURE_TYPE_SCAN_DESCRIPTOR_INFO;
  vkd3d_shader_compile_info info{};
  info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
  // The scan writes its descriptors into the structure chained here.
  info.next = &scan;
  info.source = source;
  info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
  info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
  info.log_level = VKD3D_SHADER_LOG_ERROR;
  info.source_name = "bytecode";
  const int result = vkd3d_shader_scan(&info, messages);
  // The messages stay allocated on this path; Translate hands them to Refused, which frees them.
  if (result != VKD3D_OK) {
    return result;
  }
  // Cleared as well as freed, since Translate passes the same pointer to the compile and frees it
  // again after that.
  vkd3d_shader_free_messages(*messages);
  *messages = nullptr;
  using namespace ShaderBindings;
  for (unsigned int i = 0; i < scan.descriptor_count; ++i) {
    const vkd3d_shader_descriptor_info& descriptor = scan.descriptors[i];
    vkd3d_shader_resource_binding binding{};
    binding.type = descriptor.type;
    binding.register_space = descriptor.register_space;
    binding.register_index = descriptor.register_index;
    binding.shader_visibility = VKD3D_SHADER_VISIBILITY_ALL;
    binding.binding.set = 0;
    binding.binding.count = 1;
    const unsigned int slot = descriptor.register_index;
    // Separate bases keep equal slots of different kinds apart: b2 goes to ConstantBufferBase + 2,
    // t2 to ShaderResourceBase + 2 and s2 to SamplerBase + 2.
    switch (descriptor.type) {
      case VKD3D_SHADER_DESCRIPTOR_TYPE_CBV:
        binding.flags = VKD3D_SHADER_BINDING_FLAG_BUFFER;
        binding.binding.binding = ConstantBufferBase + slot;
        break;
      case VKD3D_SHADER_DESCRIPTOR_TYPE_SAMPLER:
        // The library looks samplers up among the image bindings.
        binding.flags = VKD3D_SHADER_BINDING_FLAG_IMAGE;
        binding.binding.binding = SamplerBase + slot;
        break;
      default:
        // Unordered access views follow the shader resources' rule; the
        // program object refuses the storage images and buffers they become.
        binding.flags = descriptor.resource_type == VKD3D_SHADER_RESOURCE_BUFFER
                            ? VKD3D_SHADER_BINDING_FLAG_BUFFER
                            : VKD3D_SHADER_BINDING_FLAG_IMAGE;
        binding.binding.binding = ShaderResourceBase + slot;
        break;
    }
    out.push_back(binding);
  }
  // The bindings hold copies of the descriptors' values, so they outlast the scan.
  vkd3d_shader_free_scan_descriptor_info(&scan);
  return VKD3D_OK;
}

}  // namespace

// Failures are told through the reply's status and messages. A reply that is not translated
// carries no SPIR-V and no signature elements.
DxbcWire::Reply DxbcTranslator::Translate(const void* bytecode, std::size_t length) {
  const vkd3d_shader_code source{bytecode, length};
  char* messages = nullptr;

  vkd3d_shader_signature signature{};
  int result = vkd3d_shader_parse_input_signature(&source, &signature, &messages);
  if (result != VKD3D_OK) {
    return Refused(result, "reading the input signature", messages);
  }
  vkd3d_shader_free_messages(messages);
  messages = nullptr;
  DxbcWire::Reply reply;
  for (unsigned int i = 0; i < signature.element_count; ++i) {
    const vkd3d_shader_signature_element& element = signature.elements[i];
    DxbcWire::Element read;
    // Copied into a string of the reply's own, as the library's names go when the signature is
    // freed below.
    read.semanticName = element.semantic_name != nullptr ? element.semantic_name : "";
    read.semanticIndex = element.semantic_index;
    read.systemValue = static_cast<std::uint32_t>(element.sysval_semantic);
    read.registerIndex = element.register_index;
    read.mask = element.mask;
    reply.inputs.push_back(read);
  }
  vkd3d_shader_free_shader_signature(&signature);
  if (!DxbcSignature::ReadOutputs(bytecode, length, reply.outputs)) {
    // ReadOutputs may have appended some elements before it failed, so both lists are emptied. The
    // status is still the refused one that a new reply starts with.
    reply.inputs.clear();
    reply.outputs.clear();
    reply.messages = "reading the output signature: the bytecode is malformed\n";
    return reply;
  }

  // Every register the program declares goes where the binding rule puts
  // the HLSL compiler's: set 0, its kind's base + its slot (the stage's
  // base is added when the program object is made). A register past its
  // kind's slots lands past them, where the program object refuses it.
  std::vector<vkd3d_shader_resource_binding> bindings;
  result = Bindings(source, bindings, &messages);
  if (result != VKD3D_OK) {
    return Refused(result, "reading the bytecode's registers", messages);
  }
  vkd3d_shader_interface_info interface {};
  interface.type = VKD3D_SHADER_STRUCTURE_TYPE_INTERFACE_INFO;
  // The library gets a pointer into the vector, which must neither grow nor go away before the
  // compile returns.
  interface.bindings = bindings.data();
  interface.binding_count = static_cast<unsigned int>(bindings.size());
  vkd3d_shader_spirv_target_info target{};
  target.type = VKD3D_SHADER_STRUCTURE_TYPE_SPIRV_TARGET_INFO;
  // The structures form a chain, info to target to interface; the bindings reach the compiler only
  // through it.
  target.next = &interface;
  // Must agree with the environment Invalidity validates against, or the check would apply another
  // version's rules.
  target.environment = VKD3D_SHADER_SPIRV_ENVIRONMENT_VULKAN_1_0;
  vkd3d_shader_compile_info info{};
  info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
  info.next = &target;
  info.source = source;
  info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
  info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
  info.log_level = VKD3D_SHADER_LOG_ERROR;
  info.source_name = "bytecode";
  vkd3d_shader_code spirv{};
  result = vkd3d_shader_compile(&info, &spirv, &messages);
  if (result != VKD3D_OK) {
    return Refused(result, "translating the bytecode", messages);
  }
  // A successful compile can leave text too, which goes along with the translation.
  if (messages != nullptr) {
    reply.messages = messages;
  }
  vkd3d_shader_free_messages(messages);
  const std::string invalid = Invalidity(spirv);
  // The library reported success here, so its code must be freed on this path too, and the
  // signatures read earlier are dropped.
  if (!invalid.empty()) {
    vkd3d_shader_free_shader_code(&spirv);
    reply.inputs.clear();
    reply.outputs.clear();
    reply.messages = "translating the bytecode: the translation is not valid SPIR-V\n" + invalid;
    return reply;
  }
  // The size is in bytes, and the copy must come before the library's code is freed.
  reply.spirv.assign(static_cast<const char*>(spirv.code), spirv.size);
  vkd3d_shader_free_shader_code(&spirv);
  reply.status = DxbcWire::Status::Translated;
  return reply;
}
