#include "mouseevents.h"

#include <cmath>

#include <windows.h>

#include "cursor.h"
#include "messagequeue.h"
#include "windowobject.h"

namespace {

// The buttons held, as MK_ flags, followed event by event: SDL's own state
// is already that of the last event pumped.
WPARAM buttons = 0;

WPARAM ButtonFlag(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
      return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
      return MK_MBUTTON;
    case SDL_BUTTON_X1:
      return MK_XBUTTON1;
    case SDL_BUTTON_X2:
      return MK_XBUTTON2;
    default:
      return 0;
  }
}

WPARAM KeyFlags() {
  SDL_Keymod mod = SDL_GetModState();
  return ((mod & KMOD_SHIFT) != 0 ? MK_SHIFT : 0) | ((mod & KMOD_CTRL) != 0 ? MK_CONTROL : 0);
}

// The window a pointer event goes to, and the point in its client area: a
// captured mouse goes to the capturing window wherever it is.
WindowObject* Target(Uint32 windowId, int x, int y, POINT& client) {
  WindowObject* window = WindowObject::FromSdlId(windowId);
  WindowObject* captured = WindowObject::FromHandle(Cursor::Capture());
  client = POINT{x, y};
  if (captured != nullptr && captured != window) {
    POINT screen = Cursor::Position();
    if (window != nullptr) {
      POINT origin = window->ClientOrigin();
      screen = POINT{origin.x + x, origin.y + y};
    }
    POINT origin = captured->ClientOrigin();
    client = POINT{screen.x - origin.x, screen.y - origin.y};
    return captured;
  }
  return window;
}

void Post(WindowObject* window, UINT message, WPARAM wParam, POINT point) {
  MessageQueue::Instance().Post(window->Handle(), message, wParam,
                                MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void TranslateMotion(const SDL_MouseMotionEvent& motion) {
  if (motion.which == SDL_TOUCH_MOUSEID) {
    return;
  }
  POINT client;
  WindowObject* window = Target(motion.windowID, motion.x, motion.y, client);
  if (window != nullptr) {
    Post(window, WM_MOUSEMOVE, buttons | KeyFlags(), client);
  }
}

void TranslateButton(const SDL_MouseButtonEvent& button) {
  if (button.which == SDL_TOUCH_MOUSEID) {
    return;
  }
  const WPARAM flag = ButtonFlag(button.button);
  if (flag == 0) {
    return;
  }
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  buttons = down ? (buttons | flag) : (buttons & ~flag);
  POINT client;
  WindowObject* window = Target(button.windowID, button.x, button.y, client);
  if (window == nullptr) {
    return;
  }
  UINT message = 0;
  WPARAM wParam = buttons | KeyFlags();
  switch (button.button) {
    case SDL_BUTTON_LEFT:
      message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    default:
      // The high word says which of the two extra buttons it is.
      message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      wParam |= static_cast<WPARAM>(button.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2) << 16;
      break;
  }
  Post(window, message, wParam, client);
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel) {
  if (wheel.which == SDL_TOUCH_MOUSEID) {
    return;
  }
  WindowObject* window = WindowObject::FromHandle(Cursor::Capture());
  if (window == nullptr) {
    window = WindowObject::FromSdlId(wheel.windowID);
  }
  if (window == nullptr) {
    return;
  }
  const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
  // Away from the user is positive, as is a turn to the right; a notch is
  // WHEEL_DELTA, and finer wheels and touchpads send parts of it.
  const int up = static_cast<int>(std::lround(wheel.preciseY * flip * WHEEL_DELTA));
  const int right = static_cast<int>(std::lround(wheel.preciseX * flip * WHEEL_DELTA));
  const POINT screen = Cursor::Position();
  const WPARAM flags = buttons | KeyFlags();
  if (up != 0) {
    Post(window, WM_MOUSEWHEEL, flags | (static_cast<WPARAM>(static_cast<WORD>(up)) << 16), screen);
  }
  if (right != 0) {
    Post(window, WM_MOUSEHWHEEL, flags | (static_cast<WPARAM>(static_cast<WORD>(right)) << 16),
         screen);
  }
}

}  // namespace

void MouseEvents::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      TranslateMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel);
      break;
    default:
      break;
  }
}
