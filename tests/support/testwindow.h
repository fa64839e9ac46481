#pragma once

#include <windows.h>

// A plain overlapped window of a class of its own, at (0, 0) and not shown,
// whose messages all go to DefWindowProcW: what the fixtures and benchmarks
// hand the Direct3D object and the scene. Null when the window cannot be
// made.
HWND MakeTestWindow(const wchar_t* className, int width, int height);

// Destroys the window (when there is one) and unregisters its class.
void DestroyTestWindow(HWND window, const wchar_t* className);
