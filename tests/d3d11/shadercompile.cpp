/*
 * Supplies shader bytecode to the tests from two sources: HLSL compiled on the spot, and files
 * that were compiled beforehand. Either way a failure is recorded as a non-fatal test failure and
 * the result is null or empty, so the test carries on and the caller has to check what it got.
 */
#include "shadercompile.h"

#include <d3dx11async.h>
#include <gtest/gtest.h>

#include <cstdio>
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
    // The compiler may give no messages at all, so the text can stay empty and the HRESULT is then
    // the whole explanation.
    if (messages) {
      text.assign(static_cast<const char*>(messages->GetBufferPointer()),
                  messages->GetBufferSize());
    }
    ADD_FAILURE() << "Compiling " << entryPoint << " (" << profile << ") failed with " << HrText(hr)
                  << ": " << text;
    if (code) {
      code->Release();
      code = nullptr;
    }
  }
  // Warnings can come with a successful compile, so the messages are released on both paths.
  if (messages) {
    messages->Release();
  }
  return code;
}

std::vector<unsigned char> LoadCompiled(const char* name) {
  const std::string path = std::string("compiled/") + name;
  std::vector<unsigned char> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "The compiled program " << path << " cannot be read.";
    return bytes;
  }
  unsigned char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::fclose(file);
  if (bytes.empty()) {
    ADD_FAILURE() << "The compiled program " << path << " is empty.";
  }
  return bytes;
}
