#pragma once

// The D3DX11 compile call: one HLSL entry point of a source file compiled for
// one profile. Both builds provide it (the SDK that once shipped it is gone):
// on Windows over d3dcompiler_47, on Linux over shaderc, producing SPIR-V.

#include <windows.h>
#include <d3dcommon.h>

// Compile flags. The values are those of the D3D10 shader flags, which the
// D3DCompile flags repeat; the spelling matches the SDK's so that either
// header may come first.
#ifndef D3D10_SHADER_DEBUG
#define D3D10_SHADER_DEBUG 0x0001
#endif
#ifndef D3D10_SHADER_ENABLE_STRICTNESS
#define D3D10_SHADER_ENABLE_STRICTNESS 0x0800
#endif

typedef D3D_SHADER_MACRO D3D10_SHADER_MACRO;
typedef D3D10_SHADER_MACRO* LPD3D10_SHADER_MACRO;
typedef ID3DInclude ID3D10Include;
typedef ID3D10Include* LPD3D10INCLUDE;

// Asynchronous compiles are not supported: a pump is refused with E_NOTIMPL.
struct ID3DX11ThreadPump;

// Compiles the entry point pFunctionName of the file pSrcFile for the
// profile pProfile ("vs_5_0", "ps_5_0"). On success *ppShader holds the
// program. The compiler's text, when there is any (errors, or warnings of a
// successful compile), comes back in *ppErrorMsgs if that address is given;
// a file that cannot be read fails without any. Without a pump the call is
// synchronous, and *pHResult, when given, receives the returned result.
HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, const D3D10_SHADER_MACRO* pDefines,
                                      LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                      LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader,
                                      ID3D10Blob** ppErrorMsgs, HRESULT* pHResult);
