/*
 * Answers whether a virtual key is down, asking in order an installed answer function, the X
 * server, and SDL. The X server is used when some window has an X11 connection. Query turns the
 * result into the high bit of a SHORT and leaves the low bit clear.
 */
#include "keyboardstate.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "videosystem.h"
#include "virtualkeys.h"
#include "windowobject.h"

namespace {

const SHORT keyDown = static_cast<SHORT>(0x8000);

KeyboardState::Answer testAnswer = nullptr;

// The X connection of the first window that is on X11, if any.
Display* X11Display() {
  for (WindowObject* window : WindowObject::All()) {
    if (window->Native() == nullptr) {
      continue;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window->Native(), &info) && info.subsystem == SDL_SYSWM_X11) {
      return info.info.x11.display;
    }
  }
  return nullptr;
}

// The keymap has one bit per keycode: keycode 38 is bit 6 of byte 4. One virtual key may have
// several keysyms, and any of them down is enough.
bool DownOnServer(Display* display, int code) {
  char keymap[32];
  XQueryKeymap(display, keymap);
  for (unsigned long keysym : VirtualKeys::Keysyms(code)) {
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    // Keycode 0 means the keyboard has no key for this keysym.
    if (keycode != 0 && (keymap[keycode / 8] & (1 << (keycode % 8))) != 0) {
      return true;
    }
  }
  return false;
}

bool DownInSdl(int code) {
  // SDL's key array changes only as events are pumped, so without this the state could be stale.
  SDL_PumpEvents();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (SDL_Scancode scancode : VirtualKeys::Scancodes(code)) {
    if (scancode > 0 && scancode < count && state[scancode] != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

SHORT KeyboardState::Query(int code) {
  SHORT answer = 0;
  if (testAnswer != nullptr && testAnswer(code, answer)) {
    return answer;
  }
  // Virtual-key codes fit in one byte; without video there is no keyboard to ask.
  if (code <= 0 || code > 255 || !VideoSystem::Available()) {
    return 0;
  }
  Display* display = X11Display();
  bool down = display != nullptr ? DownOnServer(display, code) : DownInSdl(code);
  return down ? keyDown : 0;
}

void KeyboardState::SetAnswer(Answer answer) {
  testAnswer = answer;
}
