#include <d3dx11async.h>

#include <new>
#include <string>

#include "common/faultpoints.h"
#include "common/memoryblob.h"
#include "common/platformcall.h"
#include "common/widestring.h"
#include "shadercompile.h"

namespace {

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
  // Compiles run on the caller's thread.
  if (pump != nullptr) {
    return E_NOTIMPL;
  }
  std::string path;
  if (!Utf8FromWide(sourceFile, path)) {
    return E_INVALIDARG;
  }
  // The flags are D3DCompile's (the D3D10 shader flags have the same
  // values), and so is everything the call does with them.
  return ShaderCompile::FromFile(std::move(path), defines, include, entryPoint, profile, flags, 0,
                                 code, messages);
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
