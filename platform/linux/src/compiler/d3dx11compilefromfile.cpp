#include <d3dx11async.h>

#include <cstring>
#include <new>
#include <string>

#include "common/faultpoints.h"
#include "common/memoryblob.h"
#include "common/platformcall.h"
#include "common/widestring.h"
#include "compilerprocess.h"
#include "sourcefile.h"

namespace {

// Profiles Direct3D knows but this platform does not compile.
const char* const OtherProfiles[] = {
    "vs_4_0",           "vs_4_1", "ps_4_0",           "ps_4_1",           "gs_4_0",
    "gs_4_1",           "gs_5_0", "hs_5_0",           "ds_5_0",           "cs_4_0",
    "cs_4_1",           "cs_5_0", "vs_4_0_level_9_1", "vs_4_0_level_9_3", "ps_4_0_level_9_1",
    "ps_4_0_level_9_3", "vs_2_0", "vs_3_0",           "ps_2_0",           "ps_3_0",
    "fx_4_0",           "fx_4_1", "fx_5_0",           "lib_4_0",          "lib_4_1",
    "lib_5_0",          "tx_1_0"};

// S_OK with the stage for the profiles compiled here; E_NOTIMPL for other
// Direct3D profiles; E_INVALIDARG for names that are no profile.
HRESULT StageOf(const char* profile, HlslCompiler::Stage& stage) {
  if (std::strcmp(profile, "vs_5_0") == 0) {
    stage = HlslCompiler::Stage::Vertex;
    return S_OK;
  }
  if (std::strcmp(profile, "ps_5_0") == 0) {
    stage = HlslCompiler::Stage::Pixel;
    return S_OK;
  }
  for (const char* other : OtherProfiles) {
    if (std::strcmp(profile, other) == 0) {
      return E_NOTIMPL;
    }
  }
  return E_INVALIDARG;
}

void OutOfMemoryMessage(LPCWSTR sourceFile, ID3D10Blob** messages) {
  if (messages == nullptr || *messages != nullptr) {
    return;
  }
  static const char plain[] = "error: out of memory while compiling the source\n";
  try {
    const std::string text = Utf8FromWide(sourceFile) + ": " + plain;
    if (SUCCEEDED(MemoryBlob::Create(text.c_str(), text.size() + 1, messages))) {
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  MemoryBlob::Create(plain, sizeof plain, messages);
}

HRESULT Compile(LPCWSTR sourceFile, const D3D10_SHADER_MACRO* defines, LPD3D10INCLUDE include,
                LPCSTR entryPoint, LPCSTR profile, UINT flags, ID3DX11ThreadPump* pump,
                ID3D10Blob** code, ID3D10Blob** messages) {
  if (code != nullptr) {
    *code = nullptr;
  }
  if (messages != nullptr) {
    *messages = nullptr;
  }
  HRESULT injected = FaultPoints::Check("D3DX11CompileFromFileW");
  if (FAILED(injected)) {
    return injected;
  }
  if (code == nullptr || sourceFile == nullptr || entryPoint == nullptr || profile == nullptr) {
    return E_INVALIDARG;
  }
  // Compiles run on the caller's thread, and sources include nothing.
  if (pump != nullptr || include != nullptr) {
    return E_NOTIMPL;
  }
  HlslCompiler::Stage stage;
  HRESULT result = StageOf(profile, stage);
  if (FAILED(result)) {
    return result;
  }

  std::string path;
  if (!Utf8FromWide(sourceFile, path)) {
    return E_INVALIDARG;
  }
  // Win32 separates folders with either slash.
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  CompilerWire::Request request;
  result = SourceFile::Read(path, request.source);
  if (FAILED(result)) {
    return result;
  }

  // Compile flags other than debug information (strictness, optimisation
  // levels) have no counterpart here; the SPIR-V is the same without them.
  request.options.stage = stage;
  request.options.entryPoint = entryPoint;
  request.options.debugInfo = (flags & D3D10_SHADER_DEBUG) != 0;
  for (const D3D_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr;
       ++define) {
    request.options.defines.emplace_back(define->Name,
                                         define->Definition != nullptr ? define->Definition : "");
  }
  request.fileName = path;
  return CompilerProcess::Compile(request, code, messages);
}

}  // namespace

HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, const D3D10_SHADER_MACRO* pDefines,
                                      LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                      LPCSTR pProfile, UINT Flags1, UINT /*Flags2*/,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader,
                                      ID3D10Blob** ppErrorMsgs, HRESULT* pHResult) {
  bool finished = false;
  HRESULT result = Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    const HRESULT compiled = Compile(pSrcFile, pDefines, pInclude, pFunctionName, pProfile, Flags1,
                                     pPump, ppShader, ppErrorMsgs);
    finished = true;
    return compiled;
  });
  if (!finished) {
    // The compile threw before handing anything out; the message says what happened if there
    // is still room for one.
    OutOfMemoryMessage(pSrcFile, ppErrorMsgs);
  }
  if (pHResult != nullptr) {
    *pHResult = result;
  }
  return result;
}
