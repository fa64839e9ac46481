#pragma once

#include <string>

#include <windows.h>

// Converts Win32's wide strings to the UTF-8 that SDL and X11 take.
class WideText {
public:
  static std::string ToUtf8(LPCWSTR text);
};
