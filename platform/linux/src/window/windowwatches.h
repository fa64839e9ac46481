#pragma once

#include <functional>

#include <windows.h>

// Who wants to hear that a window goes away (its swap chains). Below both
// the window objects, which say when, and NativeWindow, through which the
// rest of the platform asks to be told.
class WindowWatches {
public:
  // Calls destroying just before window's SDL window is destroyed. owner
  // names the watch for Remove.
  static void Add(HWND window, const void* owner, std::function<void()> destroying);
  static void Remove(const void* owner);
  // window is being destroyed: calls and drops its watches.
  static void Destroying(HWND window);
};
