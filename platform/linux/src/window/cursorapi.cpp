// The cursor and the mouse capture: the user32 functions, over Cursor.

#include <windows.h>

#include "cursor.h"
#include "windowobject.h"

BOOL WINAPI GetCursorPos(POINT* point) {
  if (point == nullptr) {
    return FALSE;
  }
  *point = Cursor::Position();
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  // A point outside the clip rectangle is moved to its nearest edge, and the call still succeeds.
  Cursor::MoveTo(x, y);
  return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
  return Cursor::Show(show != FALSE);
}

BOOL WINAPI ClipCursor(const RECT* rect) {
  Cursor::Clip(rect);
  return TRUE;
}

BOOL WINAPI GetClipCursor(RECT* rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  *rect = Cursor::ClipRect();
  return TRUE;
}

HWND WINAPI GetCapture() {
  return Cursor::Capture();
}

HWND WINAPI SetCapture(HWND handle) {
  // An unknown handle leaves the present capture alone.
  if (WindowObject::FromHandle(handle) == nullptr) {
    return nullptr;
  }
  // The capture changes hands before the message goes out, so a handler calling GetCapture already
  // sees the new window.
  HWND previous = Cursor::SetCapture(handle);
  // The window that loses the capture is told who has it now.
  WindowObject* loser = WindowObject::FromHandle(previous);
  // A window capturing again gets no message.
  if (loser != nullptr && previous != handle) {
    loser->Send(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
  }
  return previous;
}

BOOL WINAPI ReleaseCapture() {
  // Cleared first for the same reason; the message's zero lParam says that no window follows.
  HWND previous = Cursor::SetCapture(nullptr);
  WindowObject* loser = WindowObject::FromHandle(previous);
  if (loser != nullptr) {
    loser->Send(WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}
