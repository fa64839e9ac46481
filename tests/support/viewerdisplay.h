#pragma once

#ifndef _WIN32
#include <platformtest/displayseam.h>
#endif

// A virtual display whose one output lists a single mode, the viewer's
// 800 x 600 at 60 Hz; and headless windows on a 1280 x 1024 screen showing
// it: what the scene and the application start on in tests that need no
// display server. Linux build only.
#ifndef _WIN32
platformtest::VirtualDisplay ViewerDisplay();
#endif
void UseHeadlessViewerDisplay();
