#pragma once

#include <SDL.h>

// Turns one SDL event into the window messages Windows would deliver for it.
class SdlEvents {
public:
  static void Translate(const SDL_Event& event);
  // True once the display went away (SDL's quit event): the thread's queue
  // got WM_QUIT, and standard error a line that says so.
  static bool DisplayLost();
};
