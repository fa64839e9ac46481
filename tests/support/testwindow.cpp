/*
 * Registers a class for a test window and takes both down again.
 */
#include "testwindow.h"

HWND MakeTestWindow(const wchar_t* className, int width, int height) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, className, className, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

void DestroyTestWindow(HWND window, const wchar_t* className) {
  // The window goes first, as a class with windows left cannot be unregistered. With a null window
  // the class is still unregistered.
  if (window) {
    DestroyWindow(window);
  }
  UnregisterClassW(className, GetModuleHandleW(nullptr));
}
