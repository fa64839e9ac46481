/*
 * Holds the cursor's Win32 state and passes it on to SDL when a real display is in use. Clip
 * stores its rectangle already cut to the screen; ClipRect, MoveTo and ConfineWindows work from
 * that. When headless, the position comes from the state instead of SDL.
 */
#include "cursor.h"

#include <algorithm>

#include <SDL.h>

#include "videosystem.h"
#include "windowobject.h"

namespace {

struct State {
  POINT position = {0, 0};  // headless only: SDL knows the pointer's
  bool clipped = false;
  // Meaningful only while clipped is true.
  RECT clip = {0, 0, 0, 0};
  int displayCount = 0;
  HWND capture = nullptr;
};

State state;

RECT Screen() {
  int width = 0, height = 0;
  VideoSystem::ScreenSize(width, height);
  return RECT{0, 0, width, height};
}

bool OnSdl() {
  return !VideoSystem::Headless() && VideoSystem::Available();
}

// Confines SDL's pointer to the part of each window's client area that the
// clip rectangle covers (SDL confines within one window at a time).
void ConfineWindows() {
  for (WindowObject* window : WindowObject::All()) {
    SDL_Window* native = window->Native();
    if (native == nullptr) {
      continue;
    }
    if (!state.clipped) {
      SDL_SetWindowMouseRect(native, nullptr);
      continue;
    }
    POINT origin = window->ClientOrigin();
    int width = 0, height = 0;
    window->ClientSize(width, height);
    RECT client = {origin.x, origin.y, origin.x + width, origin.y + height};
    RECT inside;
    if (IntersectRect(&inside, &client, &state.clip)) {
      // SDL wants client coordinates and a size: a client area at (100, 50) and a clip of (200,
      // 100) to (500, 400) give {100, 50, 300, 300}.
      SDL_Rect local = {inside.left - origin.x, inside.top - origin.y, inside.right - inside.left,
                        inside.bottom - inside.top};
      SDL_SetWindowMouseRect(native, &local);
    } else {
      // The clip misses this window, so a limit left from an earlier clip is lifted.
      SDL_SetWindowMouseRect(native, nullptr);
    }
  }
}

}  // namespace

POINT Cursor::Position() {
  if (OnSdl()) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
  }
  return state.position;
}

void Cursor::MoveTo(int x, int y) {
  RECT bounds = ClipRect();
  // The right and bottom edges are outside the rectangle.
  x = std::max<int>(bounds.left, std::min<int>(x, bounds.right - 1));
  y = std::max<int>(bounds.top, std::min<int>(y, bounds.bottom - 1));
  if (OnSdl()) {
    SDL_WarpMouseGlobal(x, y);
    return;
  }
  state.position = POINT{x, y};
}

void Cursor::Clip(const RECT* rect) {
  RECT screen = Screen();
  RECT inside;
  // A rectangle wholly off the screen frees the cursor, as null does.
  state.clipped = rect != nullptr && IntersectRect(&inside, rect, &screen);
  if (state.clipped) {
    state.clip = inside;
  }
  if (OnSdl()) {
    ConfineWindows();
  }
  // Moving the cursor to where it is lets MoveTo pull it into the new rectangle.
  if (state.clipped) {
    POINT now = Position();
    MoveTo(now.x, now.y);
  }
}

RECT Cursor::ClipRect() {
  return state.clipped ? state.clip : Screen();
}

int Cursor::Show(bool show) {
  // The calls add up: two hides from 0 give -2, and two shows are needed before it appears.
  state.displayCount += show ? 1 : -1;
  if (OnSdl()) {
    SDL_ShowCursor(state.displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return state.displayCount;
}

HWND Cursor::Capture() {
  return state.capture;
}

HWND Cursor::SetCapture(HWND window) {
  HWND previous = state.capture;
  state.capture = window;
  if (OnSdl()) {
    // SDL reports the pointer outside its windows while it is captured.
    SDL_CaptureMouse(window != nullptr ? SDL_TRUE : SDL_FALSE);
  }
  return previous;
}

void Cursor::Forget(HWND window) {
  if (state.capture == window) {
    SetCapture(nullptr);
  }
}
