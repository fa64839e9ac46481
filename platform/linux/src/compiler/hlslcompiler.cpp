#include "hlslcompiler.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <shaderc/shaderc.h>

#include "../common/memoryblob.h"

namespace {

struct OptionsDeleter {
  void operator()(shaderc_compile_options* options) const {
    shaderc_compile_options_release(options);
  }
};
struct ResultDeleter {
  void operator()(shaderc_compilation_result* result) const { shaderc_result_release(result); }
};

// One compiler for the process, never released: it keeps glslang's
// built-in symbol tables between compiles, which a compiler of each
// compile's own would build again every time (most of a compile's cost,
// and the viewer compiles four programs at every rebuild). Compiles may
// share it from any thread. A compiler that could not be made is tried
// again at the next compile rather than remembered as missing.
shaderc_compiler* SharedCompiler() {
  static std::mutex guard;
  static shaderc_compiler* compiler = nullptr;
  std::lock_guard<std::mutex> lock(guard);
  if (compiler == nullptr) {
    compiler = shaderc_compiler_initialize();
  }
  return compiler;
}

shaderc_compile_options_t MakeOptions(const HlslCompiler::Options& options) {
  shaderc_compile_options_t made = shaderc_compile_options_initialize();
  if (made == nullptr) {
    return nullptr;
  }
  shaderc_compile_options_set_source_language(made, shaderc_source_language_hlsl);
  shaderc_compile_options_set_target_env(made, shaderc_target_env_vulkan,
                                         shaderc_env_version_vulkan_1_1);
  // Semantics travel as decorations, so that input layouts can be matched by
  // name and index as Direct3D matches them.
  shaderc_compile_options_set_hlsl_functionality1(made, true);
  // Registers map one to one onto bindings of set 0; resources declared
  // without a register get free bindings, as Direct3D assigns free slots.
  shaderc_compile_options_set_hlsl_io_mapping(made, true);
  shaderc_compile_options_set_auto_bind_uniforms(made, true);
  if (options.debugInfo) {
    shaderc_compile_options_set_generate_debug_info(made);
  }
  for (const D3D_SHADER_MACRO* define = options.defines; define != nullptr && define->Name != nullptr;
       ++define) {
    const char* value = define->Definition != nullptr ? define->Definition : "";
    shaderc_compile_options_add_macro_definition(made, define->Name, std::strlen(define->Name),
                                                 value, std::strlen(value));
  }
  return made;
}

// Hands the compiler's text out as a blob, with a terminating zero counted
// in its size as the Windows compiler's message blobs have.
HRESULT MessageBlob(shaderc_compilation_result_t result, ID3D10Blob** messages) {
  const char* text = shaderc_result_get_error_message(result);
  if (messages == nullptr || text == nullptr || *text == '\0') {
    return S_OK;
  }
  return MemoryBlob::Create(text, std::strlen(text) + 1, messages);
}

}  // namespace

HRESULT HlslCompiler::Compile(const std::string& source, const std::string& fileName,
                              const Options& options, ID3D10Blob** code, ID3D10Blob** messages) {
  shaderc_compiler* compiler = SharedCompiler();
  std::unique_ptr<shaderc_compile_options, OptionsDeleter> compileOptions(MakeOptions(options));
  if (compiler == nullptr || compileOptions == nullptr) {
    return E_OUTOFMEMORY;
  }
  const shaderc_shader_kind kind =
      options.stage == Stage::Vertex ? shaderc_vertex_shader : shaderc_fragment_shader;
  std::unique_ptr<shaderc_compilation_result, ResultDeleter> result(
      shaderc_compile_into_spv(compiler, source.data(), source.size(), kind,
                               fileName.c_str(), options.entryPoint, compileOptions.get()));
  if (result == nullptr) {
    return E_OUTOFMEMORY;
  }

  HRESULT messageResult = MessageBlob(result.get(), messages);
  if (FAILED(messageResult)) {
    return messageResult;
  }
  if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success) {
    return E_FAIL;
  }
  HRESULT codeResult = MemoryBlob::Create(shaderc_result_get_bytes(result.get()),
                                          shaderc_result_get_length(result.get()), code);
  if (FAILED(codeResult) && messages != nullptr && *messages != nullptr) {
    (*messages)->Release();
    *messages = nullptr;
  }
  return codeResult;
}
