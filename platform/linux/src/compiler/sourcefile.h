#pragma once

#include <string>

#include <windows.h>

// Reads a shader source file whole, answering with the HRESULT that Windows
// gives for the same file: 0x80070002 when it does not exist, 0x80070003
// when a folder on its path does not, 0x80070005 when it cannot be opened
// for reading or is a folder.
class SourceFile {
public:
  static HRESULT Read(const std::string& path, std::string& text);
};
