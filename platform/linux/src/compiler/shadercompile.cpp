#include "shadercompile.h"

#include <d3dcompiler.h>

#include <cstring>

#include "common/memoryblob.h"
#include "compilerprocess.h"
#include "includeexpander.h"
#include "sourcefile.h"

namespace {

// Profiles Direct3D knows but this platform does not compile.
const char* const OtherProfiles[] = {
    "gs_4_0",           "gs_4_1",           "gs_5_0", "hs_5_0",           "ds_5_0",
    "cs_4_0",           "cs_4_1",           "cs_5_0", "vs_4_0_level_9_1", "vs_4_0_level_9_3",
    "ps_4_0_level_9_1", "ps_4_0_level_9_3", "vs_2_0", "vs_3_0",           "ps_2_0",
    "ps_3_0",           "fx_4_0",           "fx_4_1", "fx_5_0",           "lib_4_0",
    "lib_4_1",          "lib_5_0",          "tx_1_0"};

// S_OK with the stage for the profiles compiled here; E_NOTIMPL for other
// Direct3D profiles; E_INVALIDARG for names that are no profile. Shader
// models 4 and 5 compile alike: the SPIR-V has no shader model, and the
// compiler does not hold a model-4 source to model 4's limits.
HRESULT StageOf(const char* profile, HlslCompiler::Stage& stage) {
  for (const char* vertex : {"vs_4_0", "vs_4_1", "vs_5_0"}) {
    if (std::strcmp(profile, vertex) == 0) {
      stage = HlslCompiler::Stage::Vertex;
      return S_OK;
    }
  }
  for (const char* pixel : {"ps_4_0", "ps_4_1", "ps_5_0"}) {
    if (std::strcmp(profile, pixel) == 0) {
      stage = HlslCompiler::Stage::Pixel;
      return S_OK;
    }
  }
  for (const char* other : OtherProfiles) {
    if (std::strcmp(profile, other) == 0) {
      return E_NOTIMPL;
    }
  }
  return E_INVALIDARG;
}

// Flags that ask for what this platform's compiler does not do.
const UINT NotDoneFlags = D3DCOMPILE_FORCE_VS_SOFTWARE_NO_OPT |
                          D3DCOMPILE_FORCE_PS_SOFTWARE_NO_OPT |
                          D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY;

HRESULT WithMessage(HRESULT result, const std::string& text, ID3D10Blob** messages) {
  if (messages != nullptr) {
    const std::string line = text + "\n";
    // A terminating zero counted in the size, as the compiler's own have.
    HRESULT made = MemoryBlob::Create(line.c_str(), line.size() + 1, messages);
    if (FAILED(made)) {
      return made;
    }
  }
  return result;
}

void Drop(ID3D10Blob** blob) {
  if (*blob != nullptr) {
    (*blob)->Release();
    *blob = nullptr;
  }
}

}  // namespace

HRESULT ShaderCompile::FromText(std::string source, const std::string& name,
                                const std::string& folder, const D3D_SHADER_MACRO* defines,
                                ID3DInclude* include, const char* entryPoint, const char* profile,
                                UINT flags1, UINT flags2, ID3D10Blob** code,
                                ID3D10Blob** messages) {
  if (code == nullptr || entryPoint == nullptr || profile == nullptr) {
    return E_INVALIDARG;
  }
  HlslCompiler::Stage stage;
  HRESULT result = StageOf(profile, stage);
  if (result == E_NOTIMPL) {
    return WithMessage(
        E_NOTIMPL, name + ": error: the profile " + profile + " is not compiled here", messages);
  }
  if (FAILED(result)) {
    return result;
  }
  if ((flags1 & NotDoneFlags) != 0 || flags2 != 0) {
    return WithMessage(E_NOTIMPL,
                       name +
                           ": error: compile flags that are not done here were asked for "
                           "(software vertex or pixel programs, backwards compatibility, "
                           "effect flags)",
                       messages);
  }
  const UINT packing = D3DCOMPILE_PACK_MATRIX_ROW_MAJOR | D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR;
  if ((flags1 & packing) == packing) {
    return E_INVALIDARG;
  }
  std::string failure;
  if (include != nullptr && !IncludeExpander::Expand(include, folder, name, source, failure)) {
    return WithMessage(E_FAIL, failure, messages);
  }
  // The packing flags set the default that the source's own pragmas and
  // row_major or column_major keywords override, as a pragma before the
  // first line does.
  if ((flags1 & packing) != 0) {
    const char* order = (flags1 & D3DCOMPILE_PACK_MATRIX_ROW_MAJOR) ? "row_major" : "column_major";
    source = std::string("#pragma pack_matrix(") + order + ")\n#line 1 \"" + name + "\"\n" + source;
  }

  CompilerWire::Request request;
  request.options.stage = stage;
  request.options.entryPoint = entryPoint;
  request.options.debugInfo = (flags1 & D3DCOMPILE_DEBUG) != 0;
  for (const D3D_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr;
       ++define) {
    request.options.defines.emplace_back(define->Name,
                                         define->Definition != nullptr ? define->Definition : "");
  }
  request.source = source;
  request.fileName = name;
  ID3D10Blob* text = nullptr;
  result = CompilerProcess::Compile(request, code, &text);
  // With warnings as errors, a program that compiled with a warning is a
  // failed compile with the same text.
  if (SUCCEEDED(result) && (flags1 & D3DCOMPILE_WARNINGS_ARE_ERRORS) != 0 && text != nullptr &&
      std::strstr(static_cast<const char*>(text->GetBufferPointer()), "warning") != nullptr) {
    Drop(code);
    result = E_FAIL;
  }
  if (messages != nullptr) {
    *messages = text;
  } else {
    Drop(&text);
  }
  return result;
}

HRESULT ShaderCompile::FromFile(std::string path, const D3D_SHADER_MACRO* defines,
                                ID3DInclude* include, const char* entryPoint, const char* profile,
                                UINT flags1, UINT flags2, ID3D10Blob** code,
                                ID3D10Blob** messages) {
  if (code == nullptr || entryPoint == nullptr || profile == nullptr) {
    return E_INVALIDARG;
  }
  // Win32 separates folders with either slash.
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  // The one copy of the source: the request and the socket read from it.
  std::string source;
  std::string refusal;
  HRESULT result = SourceFile::Read(path, source, refusal);
  if (!refusal.empty()) {
    // Told as the compiler tells its errors, so that it reaches the user
    // as a source that does not compile does.
    return WithMessage(result, path + ": error: " + refusal, messages);
  }
  if (FAILED(result)) {
    return result;
  }
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return FromText(std::move(source), path, folder, defines, include, entryPoint, profile, flags1,
                  flags2, code, messages);
}
