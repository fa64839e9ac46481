#pragma once

#include <windows.h>

// MessageBoxW's work: SDL's modal message box over the owner window where
// one can be shown, and a line on standard error for every box.
class MessageBoxes {
public:
  // Returns true and sets answer to take the box in the platform's place.
  typedef bool (*Catcher)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int& answer);

  static int Show(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
  static void SetCatcher(Catcher catcher);
};
