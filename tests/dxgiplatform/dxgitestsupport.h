#pragma once

#include <windows.h>

// Small helpers shared by the DXGI tests.

// Releases object, if any, and nulls it.
template <typename T>
void Drop(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

// A window procedure that leaves everything to DefWindowProcW.
inline LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
