/*
 * Gives Direct3D's compile and blob calls as thin wrappers that check and convert their arguments,
 * then hand the work to ShaderCompile or MemoryBlob. Each body runs inside Guarded, with
 * E_OUTOFMEMORY as the result to fall back on.
 */
#include <d3dcompiler.h>

#include <string>

#include "common/faultpoints.h"
#include "common/memoryblob.h"
#include "common/platformcall.h"
#include "common/widestring.h"
#include "shadercompile.h"

namespace {

void NullOut(ID3DBlob** code, ID3DBlob** messages) {
  if (code != nullptr) {
    *code = nullptr;
  }
  if (messages != nullptr) {
    *messages = nullptr;
  }
}

}  // namespace

HRESULT WINAPI D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName,
                          const D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude,
                          LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                          ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    // Cleared before the first return, so that a call that fails early leaves null and not
    // whatever the caller's pointers held.
    NullOut(ppCode, ppErrorMsgs);
    HRESULT injected = FaultPoints::Check("D3DCompile");
    if (FAILED(injected)) {
      return injected;
    }
    if (pSrcData == nullptr) {
      return E_INVALIDARG;
    }
    // Copied by length, so the text needs no terminating zero. The cut below keeps "ab" of the
    // five bytes "ab", zero, "cd", and keeps everything when there is no zero, since find then
    // gives npos.
    std::string source(static_cast<const char*>(pSrcData), SrcDataSize);
    // The compiler reads up to a terminating zero, as Direct3D's does.
    source = source.substr(0, source.find('\0'));
    // A std::string must not be built from null, so a source without a name gets this one.
    const std::string name = pSourceName != nullptr ? pSourceName : "source";
    return ShaderCompile::FromText(std::move(source), name, "", pDefines, pInclude, pEntrypoint,
                                   pTarget, Flags1, Flags2, ppCode, ppErrorMsgs);
  });
}

HRESULT WINAPI D3DCompileFromFile(LPCWSTR pFileName, const D3D_SHADER_MACRO* pDefines,
                                  ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget,
                                  UINT Flags1, UINT Flags2, ID3DBlob** ppCode,
                                  ID3DBlob** ppErrorMsgs) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    NullOut(ppCode, ppErrorMsgs);
    HRESULT injected = FaultPoints::Check("D3DCompileFromFile");
    if (FAILED(injected)) {
      return injected;
    }
    std::string path;
    // Null is tested first, so the conversion never sees it; a name that does not convert gives
    // the same error.
    if (pFileName == nullptr || !Utf8FromWide(pFileName, path)) {
      return E_INVALIDARG;
    }
    return ShaderCompile::FromFile(std::move(path), pDefines, pInclude, pEntrypoint, pTarget,
                                   Flags1, Flags2, ppCode, ppErrorMsgs);
  });
}

HRESULT WINAPI D3DCreateBlob(SIZE_T Size, ID3DBlob** ppBlob) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    if (ppBlob == nullptr) {
      return E_INVALIDARG;
    }
    *ppBlob = nullptr;
    std::string zeros(Size, '\0');
    return MemoryBlob::Create(zeros.data(), Size, ppBlob);
  });
}
