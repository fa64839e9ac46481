/*
 * Compiles to nothing on Windows; elsewhere it builds the one-mode display and installs it
 * together with the headless screen.
 */
#include "viewerdisplay.h"

#ifndef _WIN32

#include <platformtest/headlessseam.h>

platformtest::VirtualDisplay ViewerDisplay() {
  platformtest::VirtualDisplay display;
  DXGI_MODE_DESC mode = {};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.Width = 800;
  mode.Height = 600;
  // A fraction: 60 over 1.
  mode.RefreshRate = {60, 1};
  display.modes.push_back(mode);
  return display;
}

void UseHeadlessViewerDisplay() {
  platformtest::UseHeadlessWindows(1280, 1024);
  platformtest::UseVirtualDisplay(ViewerDisplay());
}

#endif
