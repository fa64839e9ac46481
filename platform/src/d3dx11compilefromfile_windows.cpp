#include <d3dx11async.h>

#include <d3dcompiler.h>

// The D3DX11 call over its successor in d3dcompiler_47, which takes the
// same arguments less the pump; the compile flags have the same values.
HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, const D3D10_SHADER_MACRO* pDefines,
                                      LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                      LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader,
                                      ID3D10Blob** ppErrorMsgs, HRESULT* pHResult) {
  HRESULT result = E_INVALIDARG;
  if (ppShader != nullptr) {
    *ppShader = nullptr;
  }
  if (ppErrorMsgs != nullptr) {
    *ppErrorMsgs = nullptr;
  }
  if (pPump != nullptr) {
    // Compiles run on the caller's thread only.
    result = E_NOTIMPL;
  } else if (ppShader != nullptr) {
    result = D3DCompileFromFile(pSrcFile, pDefines, pInclude, pFunctionName, pProfile, Flags1,
                                Flags2, ppShader, ppErrorMsgs);
  }
  if (pHResult != nullptr) {
    *pHResult = result;
  }
  return result;
}
