/*
 * Runs one D3DX11 file compile, turns a failure into a non-fatal gtest failure, and hands the
 * caller either null or a blob that the caller must release.
 */
#include "shadercompile.h"

#include <d3dx11async.h>
#include <gtest/gtest.h>

#include <string>

#include "hresult.h"

ID3DBlob* CompileProgram(const wchar_t* file, const char* entryPoint, const char* profile) {
  ID3DBlob* code = nullptr;
  ID3DBlob* messages = nullptr;
  HRESULT hr =
      D3DX11CompileFromFileW(file, nullptr, nullptr, entryPoint, profile,
                             D3D10_SHADER_ENABLE_STRICTNESS, 0, nullptr, &code, &messages, nullptr);
  if (FAILED(hr)) {
    std::string text;
    if (messages) {
      text.assign(static_cast<const char*>(messages->GetBufferPointer()),
                  messages->GetBufferSize());
    }
    ADD_FAILURE() << "Compiling " << entryPoint << " (" << profile << ") failed with " << HrText(hr)
                  << ": " << text;
    // Null is how the caller learns of a failure, so no blob may outlive a failed result.
    if (code) {
      code->Release();
      code = nullptr;
    }
  }
  if (messages) {
    messages->Release();
  }
  return code;
}
