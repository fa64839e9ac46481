#pragma once

#include <SDL.h>

// Typed text as Windows delivers it: one WM_CHAR per UTF-16 unit (a
// character beyond the first plane is two), from SDL's text events, which
// follow the keyboard layout, dead keys and input methods.
class TextInput {
public:
  static void Translate(const SDL_TextInputEvent& text);
  // Whether typed text comes this way; otherwise TranslateMessage makes it
  // from the key-down messages.
  static bool Active();
};
