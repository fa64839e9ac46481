#pragma once

#include <SDL.h>
#include <windows.h>

// What the rest of the Linux platform (the swap chain) needs to know about a
// window: the SDL window behind the HWND and its current client size.
class NativeWindow {
public:
  // The SDL window, or null for a handle that is no window or has none
  // (headless).
  static SDL_Window* FromHandle(HWND window);
  // The client area's size in pixels (0 × 0 while minimised); false for a
  // handle that is no window.
  static bool ClientSize(HWND window, UINT& width, UINT& height);
};
