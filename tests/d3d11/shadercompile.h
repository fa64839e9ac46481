#pragma once

#include <d3d11.h>

// Compiles one entry point of an HLSL file in the working directory with
// the compile call the viewer uses. On failure the compiler's text (or the
// HRESULT) goes into the test's failure message and the result is null.
ID3DBlob* CompileProgram(const wchar_t* file, const char* entryPoint, const char* profile);
