#pragma once

// How often the Linux window layer read the keyboard from the window system
// for GetAsyncKeyState (an X keymap query, or a pump of SDL's events where
// there is no X server). Linux build only.
namespace platformtest {

int KeyboardReads();

}  // namespace platformtest
