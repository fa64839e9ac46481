#pragma once

// Headless windows on a 1280 x 1024 screen whose one output lists a single
// mode, the viewer's 800 x 600 at 60 Hz: what the scene and the application
// start on in tests that need no display server. Linux build only.
void UseHeadlessViewerDisplay();
