#pragma once

#include <SDL.h>

// The display connection ending under the program: a Wayland compositor or
// an X server that went away. Nothing can show any more: standard error
// gets one line, and the program ends with status 1. On Wayland it is told
// so the ordinary way, WM_QUIT out of its message loop; on X11 Xlib ends
// the process from inside the call that met the loss, as it always does.
class DisplayLoss {
public:
  // Says so (naming SDL's driver) and posts WM_QUIT with exit code 1; later
  // calls do nothing.
  static void Report(const char* driver);
  static bool Happened();

  // Watches the X connection of the window (the first one on X11): its loss
  // says the program's line, and the program's exit handlers then leave the
  // dead display alone instead of meeting the loss again inside exit.
  static void Watch(SDL_Window* window);
};
