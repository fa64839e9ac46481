#pragma once

#include <SDL.h>

// Turns SDL's pointer events into the mouse messages Windows sends: moves
// and buttons in client coordinates of the window under the pointer (or of
// the window that captured the mouse), the wheel in screen coordinates to
// the window with the keyboard, each with the MK_ flags of the buttons and
// keys held.
class MouseEvents {
public:
  static void Translate(const SDL_Event& event);
};
