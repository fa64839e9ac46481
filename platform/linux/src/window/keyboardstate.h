#pragma once

#include <windows.h>

// GetAsyncKeyState's answer: the X server's keymap when the windows are on
// X11 (the keyboard as a whole, whichever window has the focus), otherwise
// SDL's state of the keyboard as its windows see it.
class KeyboardState {
public:
  // Returns true and sets down to answer in the platform's place.
  typedef bool (*Answer)(int code, SHORT& state);

  static SHORT Query(int code);
  static void SetAnswer(Answer answer);
};
