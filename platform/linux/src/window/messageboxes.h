#pragma once

#include <windows.h>

// MessageBoxW's work: SDL's modal message box over the owner window, or a
// line on standard error when no box can be shown.
class MessageBoxes {
public:
  // Returns true and sets answer to take the box in the platform's place.
  typedef bool (*Catcher)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int& answer);

  static int Show(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
  static void SetCatcher(Catcher catcher);
};
