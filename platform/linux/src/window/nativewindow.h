#pragma once

#include <functional>

#include <SDL.h>
#include <windows.h>

// What the rest of the Linux platform (the swap chain) needs to know about a
// window: the SDL window behind the HWND, its current client size, and when
// it goes away.
class NativeWindow {
public:
  // The SDL window, or null for a handle that is no window or has none
  // (headless).
  static SDL_Window* FromHandle(HWND window);
  // The client area's size in pixels (0 × 0 while minimised); false for a
  // handle that is no window.
  static bool ClientSize(HWND window, UINT& width, UINT& height);

  // Calls destroying just before window's SDL window is destroyed, so that
  // what presents to it can let go first. owner names the watch for Unwatch.
  // A frame was shown in some window: what the program reads of the
  // keyboard is read again.
  static void FrameShown();

  static void Watch(HWND window, const void* owner, std::function<void()> destroying);
  static void Unwatch(const void* owner);
};
