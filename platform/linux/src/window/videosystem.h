#pragma once

#include <windows.h>

// SDL's video subsystem, started on first use, and the event pump that turns
// its events into window messages. In headless mode (tests only) SDL is never
// started: windows have no SDL window and the screen has a given size.
class VideoSystem {
public:
  // False when no display can be reached (or the layer is headless).
  static bool Available();
  // True when SDL runs a driver that shows windows on a screen: false for
  // its offscreen and dummy drivers even when asked for by name.
  static bool OnScreen();
  static bool Headless();
  static void SetHeadless(bool headless, int screenWidth, int screenHeight);

  static void ScreenSize(int& width, int& height);

  // Turns the pending SDL events into messages.
  static void Pump();
  // Blocks until an SDL event turns into a message; false without SDL.
  static bool WaitForMessage();
  // True once the display went away while the program ran.
  static bool DisplayLost();
};
