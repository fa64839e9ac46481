#pragma once

#include <SDL.h>

// Turns one SDL event into the window messages Windows would deliver for it.
class SdlEvents {
public:
  static void Translate(const SDL_Event& event);
};
