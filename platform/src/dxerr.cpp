#include <dxerr.h>

#include <cstdio>
#include <cwchar>
#include <exception>
#include <string>

#include "errornames.h"
#include "traceobserver.h"

namespace {

TraceObserver observer = nullptr;

// Source paths come from __FILE__, which both compilers spell in UTF-8 (or
// plain ASCII); a stray byte that is not UTF-8 is kept as that code unit.
std::wstring WidenPath(const char* path) {
  std::wstring wide;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(path);
  while (*at != 0) {
    unsigned long code = *at;
    int extra = code >= 0xF0 && code < 0xF8   ? 3
                : code >= 0xE0 && code < 0xF0 ? 2
                : code >= 0xC0 && code < 0xE0 ? 1
                                              : 0;
    int taken = 0;
    if (extra > 0) {
      code &= 0x3Fu >> extra;
      while (taken < extra && (at[taken + 1] & 0xC0) == 0x80) {
        code = (code << 6) | (at[taken + 1] & 0x3Fu);
        taken++;
      }
      if (taken != extra) {
        code = *at;
        taken = 0;
      }
    }
    at += taken + 1;
    if (sizeof(WCHAR) == 2 && code > 0xFFFF) {
      code -= 0x10000;
      wide += static_cast<WCHAR>(0xD800 + (code >> 10));
      wide += static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
    } else {
      wide += static_cast<WCHAR>(code);
    }
  }
  return wide;
}

std::wstring Hex(HRESULT result) {
  wchar_t digits[16];
  std::swprintf(digits, 16, L"0x%08lX", static_cast<unsigned long>(static_cast<ULONG>(result)));
  return digits;
}

}  // namespace

void SetTraceObserver(TraceObserver newObserver) {
  observer = newObserver;
}

const WCHAR* WINAPI DXGetErrorStringW(HRESULT result) {
  return ErrorName(result);
}

HRESULT WINAPI DXTraceW(const char* file, DWORD line, HRESULT result, const WCHAR* text,
                        BOOL showMessageBox) {
  if (observer != nullptr) {
    observer(file, line, result, text, showMessageBox);
  }
  // Nothing is thrown back to the program: a trace that cannot be written for
  // want of memory is not written.
  try {
    const std::wstring path = WidenPath(file != nullptr ? file : "");
    const std::wstring lineNumber = std::to_wstring(static_cast<unsigned long>(line));
    const WCHAR* name = ErrorName(result);
    const std::wstring code = Hex(result) + L" (" + (name != nullptr ? name : L"unknown") + L")";
    const std::wstring message = text != nullptr ? text : L"";

    // The file(line) form lets an IDE jump to the check.
    const std::wstring traceLine =
        path + L"(" + lineNumber + L"): " + code + L": " + message + L"\n";
    OutputDebugStringW(traceLine.c_str());

    if (showMessageBox) {
      const std::wstring boxText = L"File: " + path + L"\nLine: " + lineNumber + L"\nError: " +
                                   code + L"\nCalling: " + message;
      MessageBoxW(nullptr, boxText.c_str(), L"Unexpected error", MB_OK | MB_ICONERROR);
    }
  } catch (const std::exception&) {
  }
  return result;
}
