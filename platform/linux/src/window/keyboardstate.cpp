#include "keyboardstate.h"

#include <array>
#include <chrono>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "virtualkeys.h"
#include "windowobject.h"

namespace {

const SHORT keyDown = static_cast<SHORT>(0x8000);
const SHORT pressedSinceLastQuery = 0x0001;

// A program that neither pumps messages nor presents still sees the keys
// change, a little late.
const std::chrono::milliseconds longestReuse(50);

const int codes = 256;
const int keysPerCode = 4;

KeyboardState::Answer testAnswer = nullptr;

struct Keys {
  // The keyboard as last read, and whether it must be read again.
  bool stale = true;
  bool sdlCurrent = false;
  std::chrono::steady_clock::time_point readAt;
  Display* display = nullptr;
  char keymap[32] = {};

  // Each code's X keycodes (on mappedDisplay) and SDL scancodes, 0 where
  // there are fewer.
  bool mapped = false;
  Display* mappedDisplay = nullptr;
  std::array<std::array<KeyCode, keysPerCode>, codes> keycodes = {};
  std::array<std::array<SDL_Scancode, keysPerCode>, codes> scancodes = {};

  std::array<bool, codes> wasDown = {};
  std::array<bool, codes> pressed = {};
  int reads = 0;
};

Keys keys;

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

void MapKeys(Display* display) {
  keys.keycodes = {};
  keys.scancodes = {};
  for (int code = 1; code < codes; code++) {
    int n = 0;
    for (SDL_Scancode scancode : VirtualKeys::Scancodes(code)) {
      if (n < keysPerCode && scancode > 0) {
        keys.scancodes[code][n++] = scancode;
      }
    }
    if (display == nullptr) {
      continue;
    }
    n = 0;
    for (unsigned long keysym : VirtualKeys::Keysyms(code)) {
      KeyCode keycode = XKeysymToKeycode(display, keysym);
      if (n < keysPerCode && keycode != 0) {
        keys.keycodes[code][n++] = keycode;
      }
    }
  }
  keys.mapped = true;
  keys.mappedDisplay = display;
}

[[gnu::hot]] void Read() {
  keys.display = X11Display();
  if (keys.display != nullptr) {
    XQueryKeymap(keys.display, keys.keymap);
    keys.reads++;
  } else if (!keys.sdlCurrent) {
    SDL_PumpEvents();
    keys.reads++;
  }
  if (!keys.mapped || keys.mappedDisplay != keys.display) {
    MapKeys(keys.display);
  }
  keys.stale = false;
  keys.sdlCurrent = false;
  keys.readAt = std::chrono::steady_clock::now();
}

[[gnu::hot]] bool Down(int code) {
  if (keys.display != nullptr) {
    for (KeyCode keycode : keys.keycodes[code]) {
      if (keycode != 0 && (keys.keymap[keycode / 8] & (1 << (keycode % 8))) != 0) {
        return true;
      }
    }
    return false;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (SDL_Scancode scancode : keys.scancodes[code]) {
    if (scancode > 0 && scancode < count && state[scancode] != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

[[gnu::hot]] SHORT KeyboardState::Query(int code, bool available) {
  SHORT answer = 0;
  if (testAnswer != nullptr && testAnswer(code, answer)) {
    return answer;
  }
  if (code <= 0 || code >= codes || !available) {
    return 0;
  }
  if (keys.stale || std::chrono::steady_clock::now() - keys.readAt > longestReuse) {
    Read();
  }
  bool down = Down(code);
  // Pressed since the last query: a key-down message came, or the key went
  // down while no message could say so (another window has the focus).
  bool pressed = keys.pressed[code] || (down && !keys.wasDown[code]);
  keys.pressed[code] = false;
  keys.wasDown[code] = down;
  return static_cast<SHORT>((down ? keyDown : 0) | (pressed ? pressedSinceLastQuery : 0));
}

void KeyboardState::SetAnswer(Answer answer) {
  testAnswer = answer;
}

[[gnu::hot]] void KeyboardState::Pumped() {
  keys.stale = true;
  keys.sdlCurrent = true;
}

[[gnu::hot]] void KeyboardState::FrameShown() {
  keys.stale = true;
}

void KeyboardState::NotePressed(int code) {
  if (code > 0 && code < codes) {
    keys.pressed[code] = true;
  }
}

void KeyboardState::MappingChanged() {
  keys.mapped = false;
  keys.stale = true;
}

int KeyboardState::Reads() {
  return keys.reads;
}
