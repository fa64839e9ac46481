#pragma once

// Runs the window layer without a display: windows get no SDL window, the
// screen has the given size, and messages come only from what the program
// and the test post and send. Linux build only: on Windows the windows are
// the system's own.
namespace platformtest {

void UseHeadlessWindows(int screenWidth, int screenHeight);
void UseDisplayWindows();

}  // namespace platformtest
