#include "viewerdisplay.h"

#ifndef _WIN32

#include <platformtest/displayseam.h>
#include <platformtest/headlessseam.h>

void UseHeadlessViewerDisplay() {
  platformtest::UseHeadlessWindows(1280, 1024);
  platformtest::VirtualDisplay display;
  DXGI_MODE_DESC mode = {};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.Width = 800;
  mode.Height = 600;
  mode.RefreshRate = {60, 1};
  display.modes.push_back(mode);
  platformtest::UseVirtualDisplay(display);
}

#endif
