#include "shadererrorfile.h"

#include <cstddef>
#include <fstream>
#include <string>

namespace {

const wchar_t* const ErrorSentence =
    L"Error compiling shader.  Check shader-error.txt for message.";

// The messages are narrow bytes in no promised encoding. ASCII, which is
// what compilers write, is kept; any other byte shows as a replacement
// character rather than guessing at a code page. Zero bytes (a terminator)
// are dropped, since the box's text ends at the first one.
std::wstring Widen(const char* messages, std::size_t size) {
  std::wstring wide;
  wide.reserve(size);
  for (std::size_t i = 0; i < size; i++) {
    const unsigned char byte = static_cast<unsigned char>(messages[i]);
    if (byte == 0) {
      continue;
    }
    wide += byte < 0x80 ? static_cast<wchar_t>(byte) : L'\xFFFD';
  }
  return wide;
}

// Replaces the file with exactly size bytes at messages and returns the
// text for the box.
std::wstring WriteShaderErrorFile(const char* messages, std::size_t size) {
  std::ofstream fout;
  fout.open("shader-error.txt");
  for (std::size_t i = 0; i < size && fout; i++) {
    fout.put(messages[i]);
  }
  fout.close();
  // The stream's state covers the open, every byte and the final flush.
  if (fout) {
    return ErrorSentence;
  }
  return std::wstring(ErrorSentence) + L"\n\"shader-error.txt\" could not be written." +
         L" The compiler said:\n" + Widen(messages, size);
}

}  // namespace

void ShowShaderErrorMessage(ID3D10Blob* errorMessage, HWND window, const WCHAR* shaderFilename) {
  const char* compileErrors = static_cast<const char*>(errorMessage->GetBufferPointer());
  const SIZE_T bufferSize = errorMessage->GetBufferSize();

  const std::wstring text = WriteShaderErrorFile(compileErrors, bufferSize);

  errorMessage->Release();

  MessageBoxW(window, text.c_str(), shaderFilename, MB_OK);
}

void ReleaseBlob(ID3D10Blob*& blob) {
  if (blob) {
    blob->Release();
    blob = nullptr;
  }
}
