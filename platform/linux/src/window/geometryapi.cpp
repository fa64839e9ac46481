// Placing windows and converting between their client areas and the
// screen: the user32 functions, over WindowObject.

#include <windows.h>

#include "windowobject.h"

namespace {

// The frame a window of the style gets: none without a caption or a
// sizing border; otherwise what the window manager draws around a shown
// window of this program that has one (none headless or without a window
// manager, where the client area is the whole window).
RECT FrameFor(DWORD style) {
  if ((style & WS_CAPTION) != WS_CAPTION && (style & WS_THICKFRAME) == 0) {
    return RECT{0, 0, 0, 0};
  }
  for (WindowObject* window : WindowObject::All()) {
    if (window->Visible() && (window->Style() & WS_CAPTION) == WS_CAPTION) {
      return window->Frame();
    }
  }
  return RECT{0, 0, 0, 0};
}

}  // namespace

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return FALSE;
  }
  RECT outer = window->OuterRect();
  if ((flags & SWP_NOMOVE) == 0) {
    OffsetRect(&outer, x - outer.left, y - outer.top);
  }
  if ((flags & SWP_NOSIZE) == 0) {
    outer.right = outer.left + (width > 0 ? width : 0);
    outer.bottom = outer.top + (height > 0 ? height : 0);
  }
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    window->Place(outer);
  }
  if ((flags & SWP_NOZORDER) == 0 && window->Native() != nullptr &&
      (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    SDL_SetWindowAlwaysOnTop(window->Native(), insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
  }
  if ((flags & SWP_SHOWWINDOW) != 0) {
    window->Show((flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNOACTIVATE : SW_SHOW);
  } else if ((flags & SWP_HIDEWINDOW) != 0) {
    window->Show(SW_HIDE);
  }
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
  if (rect == nullptr) {
    return FALSE;
  }
  // No menu bar is ever drawn here, so a menu adds nothing.
  const RECT frame = FrameFor(style);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL WINAPI ClientToScreen(HWND handle, POINT* point) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr || point == nullptr) {
    return FALSE;
  }
  const POINT origin = window->ClientOrigin();
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND handle, POINT* point) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr || point == nullptr) {
    return FALSE;
  }
  const POINT origin = window->ClientOrigin();
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}
