#pragma once

#include <cstddef>
#include <string>

#include <windows.h>

// Reads a shader source file whole, answering with the HRESULT that Windows
// gives for the same file: 0x80070002 when it does not exist, 0x80070003
// when a folder on its path does not, 0x80070005 when it cannot be opened
// for reading or is a folder.
//
// What Windows has no counterpart for is refused at once with E_FAIL and a
// sentence in refusal: a source that is not a regular file once links are
// followed (a FIFO, a device, a socket), which could block or never end, and
// one larger than LargestSource, which no shader comes near. Nothing is
// opened that could block, and the file is read once, into text.
class SourceFile {
public:
  static const size_t LargestSource = size_t{16} << 20;

  static HRESULT Read(const std::string& path, std::string& text, std::string& refusal);
};
