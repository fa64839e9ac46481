// Compiles HLSL files to Direct3D bytecode with the system's compiler
// (d3dcompiler_47; under Wine, Wine's) and writes each as a .cso file, as
// a Windows build of a program that ships compiled shaders would. Windows
// build only; scripts/make-dxbc-fixtures.sh runs it under Wine.
//
//   csocompile SOURCE ENTRY PROFILE OUTPUT [SOURCE ENTRY PROFILE OUTPUT ...]
//
// Paths are Windows paths (Z:\... for a Unix path under Wine).

#include <windows.h>

#include <d3dcompiler.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}

bool CompileOne(const char* source, const char* entry, const char* profile, const char* output) {
  ID3DBlob* code = nullptr;
  ID3DBlob* messages = nullptr;
  const HRESULT hr = D3DCompileFromFile(Wide(source).c_str(), nullptr, nullptr, entry, profile,
                                        D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &messages);
  if (FAILED(hr)) {
    std::fprintf(stderr, "csocompile: %s (%s, %s) failed with 0x%08lX: %s\n", source, entry,
                 profile, static_cast<unsigned long>(hr),
                 messages ? static_cast<const char*>(messages->GetBufferPointer()) : "");
    if (messages) {
      messages->Release();
    }
    return false;
  }
  if (messages) {
    messages->Release();
  }
  FILE* file = std::fopen(output, "wb");
  const bool written =
      file != nullptr && std::fwrite(code->GetBufferPointer(), 1, code->GetBufferSize(), file) ==
                             code->GetBufferSize();
  if (file != nullptr) {
    std::fclose(file);
  }
  code->Release();
  if (!written) {
    std::fprintf(stderr, "csocompile: %s could not be written\n", output);
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 1) % 4 != 0) {
    std::fprintf(stderr, "usage: csocompile SOURCE ENTRY PROFILE OUTPUT ...\n");
    return 2;
  }
  for (int i = 1; i < argc; i += 4) {
    if (!CompileOne(argv[i], argv[i + 1], argv[i + 2], argv[i + 3])) {
      return 1;
    }
  }
  return 0;
}
