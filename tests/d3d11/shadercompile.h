#pragma once

#include <d3d11.h>

#include <vector>

// Compiles one entry point of an HLSL file in the working directory with
// the compile call the viewer uses. On failure the compiler's text (or the
// HRESULT) goes into the test's failure message and the result is null.
ID3DBlob* CompileProgram(const wchar_t* file, const char* entryPoint, const char* profile);

// The bytes of a compiled program from the compiled/ folder of the working
// directory: DXBC made by the Windows build's compiler (see
// scripts/make-dxbc-fixtures.sh). Empty, and a test failure, when the file
// cannot be read.
std::vector<unsigned char> LoadCompiled(const char* name);
