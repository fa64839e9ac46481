#include "hlslcompiler.h"

#include <memory>

#include <shaderc/shaderc.h>

#include "common/shaderbindings.h"

namespace {

struct CompilerDeleter {
  void operator()(shaderc_compiler* compiler) const { shaderc_compiler_release(compiler); }
};
struct OptionsDeleter {
  void operator()(shaderc_compile_options* options) const {
    shaderc_compile_options_release(options);
  }
};
struct ResultDeleter {
  void operator()(shaderc_compilation_result* result) const { shaderc_result_release(result); }
};

// One compiler for the program: it keeps glslang's built-in symbol tables
// between compiles, which a compiler of each compile's own would build
// again every time (most of a compile's cost, and the viewer compiles four
// programs at every rebuild). The program compiles on one thread. A
// compiler that could not be made is tried again at the next compile.
shaderc_compiler* SharedCompiler() {
  static std::unique_ptr<shaderc_compiler, CompilerDeleter> compiler;
  if (compiler == nullptr) {
    compiler.reset(shaderc_compiler_initialize());
  }
  return compiler.get();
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
  // Each register class from its own base, so that b0, t0 and s0 do not
  // meet (see ShaderBindings).
  shaderc_compile_options_set_binding_base(made, shaderc_uniform_kind_buffer,
                                           ShaderBindings::ConstantBufferBase);
  shaderc_compile_options_set_binding_base(made, shaderc_uniform_kind_texture,
                                           ShaderBindings::ShaderResourceBase);
  shaderc_compile_options_set_binding_base(made, shaderc_uniform_kind_sampler,
                                           ShaderBindings::SamplerBase);
  if (options.debugInfo) {
    shaderc_compile_options_set_generate_debug_info(made);
  }
  for (const auto& define : options.defines) {
    shaderc_compile_options_add_macro_definition(made, define.first.data(), define.first.size(),
                                                 define.second.data(), define.second.size());
  }
  return made;
}

}  // namespace

HlslCompiler::Result HlslCompiler::Compile(std::string_view source, const std::string& fileName,
                                           const Options& options) {
  Result answer;
  answer.status = Status::OutOfMemory;
  shaderc_compiler* compiler = SharedCompiler();
  std::unique_ptr<shaderc_compile_options, OptionsDeleter> compileOptions(MakeOptions(options));
  if (compiler == nullptr || compileOptions == nullptr) {
    return answer;
  }
  const shaderc_shader_kind kind =
      options.stage == Stage::Vertex ? shaderc_vertex_shader : shaderc_fragment_shader;
  std::unique_ptr<shaderc_compilation_result, ResultDeleter> result(
      shaderc_compile_into_spv(compiler, source.data(), source.size(), kind, fileName.c_str(),
                               options.entryPoint.c_str(), compileOptions.get()));
  if (result == nullptr) {
    return answer;
  }
  if (const char* text = shaderc_result_get_error_message(result.get())) {
    answer.messages = text;
  }
  const shaderc_compilation_status status = shaderc_result_get_compilation_status(result.get());
  if (status != shaderc_compilation_status_success) {
    // shaderc reports an exception it caught as an internal error without
    // text: the one the compiler throws is std::bad_alloc.
    const bool shortOfMemory =
        status == shaderc_compilation_status_internal_error && answer.messages.empty();
    answer.status = shortOfMemory ? Status::OutOfMemory : Status::Failed;
    return answer;
  }
  answer.code.assign(shaderc_result_get_bytes(result.get()),
                     shaderc_result_get_length(result.get()));
  answer.status = Status::Compiled;
  return answer;
}
