#pragma once

// The shader compiler's own calls: HLSL from memory or from a file, for one
// entry point and profile, and an empty blob. On Linux the compiler is
// shaderc in a program of its own, and the code it makes is SPIR-V, which
// the device takes as it takes DXBC.

#include <windows.h>
#include <d3dcommon.h>

// Compile flags (Flags1). Those HLSL gives a meaning here are honoured:
// debug information, matrix packing, warnings as errors; the optimisation
// and strictness flags change nothing in the SPIR-V; the rest are refused
// with E_NOTIMPL and a message.
#define D3DCOMPILE_DEBUG (1 << 0)
#define D3DCOMPILE_SKIP_VALIDATION (1 << 1)
#define D3DCOMPILE_SKIP_OPTIMIZATION (1 << 2)
#define D3DCOMPILE_PACK_MATRIX_ROW_MAJOR (1 << 3)
#define D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR (1 << 4)
#define D3DCOMPILE_PARTIAL_PRECISION (1 << 5)
#define D3DCOMPILE_FORCE_VS_SOFTWARE_NO_OPT (1 << 6)
#define D3DCOMPILE_FORCE_PS_SOFTWARE_NO_OPT (1 << 7)
#define D3DCOMPILE_NO_PRESHADER (1 << 8)
#define D3DCOMPILE_AVOID_FLOW_CONTROL (1 << 9)
#define D3DCOMPILE_PREFER_FLOW_CONTROL (1 << 10)
#define D3DCOMPILE_ENABLE_STRICTNESS (1 << 11)
#define D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY (1 << 12)
#define D3DCOMPILE_IEEE_STRICTNESS (1 << 13)
#define D3DCOMPILE_OPTIMIZATION_LEVEL0 (1 << 14)
#define D3DCOMPILE_OPTIMIZATION_LEVEL1 0
#define D3DCOMPILE_OPTIMIZATION_LEVEL2 ((1 << 14) | (1 << 15))
#define D3DCOMPILE_OPTIMIZATION_LEVEL3 (1 << 15)
#define D3DCOMPILE_WARNINGS_ARE_ERRORS (1 << 18)
#define D3DCOMPILE_RESOURCES_MAY_ALIAS (1 << 19)

// The include handler that opens files by their names, relative to the
// including file's folder (the current folder for a source from memory).
#define D3D_COMPILE_STANDARD_FILE_INCLUDE (reinterpret_cast<ID3DInclude*>(static_cast<UINT_PTR>(1)))

// Compiles pEntrypoint of the SrcDataSize bytes at pSrcData for pTarget
// ("vs_4_0", "ps_5_0", ...); pSourceName names the source in messages. The
// compiler's text, when there is any, comes back in *ppErrorMsgs.
HRESULT WINAPI D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName,
                          const D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude,
                          LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                          ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs);

// The same for the file pFileName, read whole.
HRESULT WINAPI D3DCompileFromFile(LPCWSTR pFileName, const D3D_SHADER_MACRO* pDefines,
                                  ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget,
                                  UINT Flags1, UINT Flags2, ID3DBlob** ppCode,
                                  ID3DBlob** ppErrorMsgs);

// A blob of Size zero bytes.
HRESULT WINAPI D3DCreateBlob(SIZE_T Size, ID3DBlob** ppBlob);
