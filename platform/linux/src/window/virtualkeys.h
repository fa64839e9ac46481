#pragma once

#include <vector>

#include <SDL.h>

// Windows virtual-key codes for SDL's keys, and the keys behind a code for
// reading key state (SDL scancodes, X11 keysyms).
class VirtualKeys {
public:
  // The code for a key, or 0 when Windows has none for it.
  static int FromSdl(const SDL_Keysym& key);
  // Every SDL scancode that counts as the key (both Shift keys for VK_SHIFT).
  static std::vector<SDL_Scancode> Scancodes(int code);
  // Every X11 keysym that counts as the key.
  static std::vector<unsigned long> Keysyms(int code);
};
