#pragma once

#include <windows.h>

// The mouse cursor as Win32 keeps it: its place on the screen (the SDL
// pointer's, or the platform's own when headless), the rectangle it is
// held in, the display count that says whether it shows, and the window
// that has captured the mouse.
class Cursor {
public:
  static POINT Position();
  // Moves it, kept inside the clip rectangle and the screen.
  static void MoveTo(int x, int y);

  // The rectangle, in screen coordinates; null frees the cursor.
  static void Clip(const RECT* rect);
  static RECT ClipRect();

  // ShowCursor's count: shown while it is 0 or more.
  static int Show(bool show);

  static HWND Capture();
  // Returns the window that had the capture.
  static HWND SetCapture(HWND window);
  // The window is gone: it loses the capture without being told.
  static void Forget(HWND window);
};
