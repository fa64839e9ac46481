#pragma once

#include <windows.h>

namespace shelltest {

// The first window of this process with the class name and title, or null.
// On Windows FindWindowW also sees other processes' windows, and the test
// processes run side by side.
inline HWND OwnWindow(LPCWSTR className, LPCWSTR title) {
#ifdef _WIN32
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, className, title)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
      return window;
    }
  }
  return nullptr;
#else
  return FindWindowW(className, title);
#endif
}

}  // namespace shelltest
