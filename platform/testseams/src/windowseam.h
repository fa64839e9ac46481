#pragma once

#include <windows.h>

// The state behind the window seam, shared by both builds; each build routes
// the platform's calls here in its own way. Each function returns false
// when the seam is off, so that the platform answers.
class WindowSeam {
public:
  static bool TakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int& answer);
  static bool TakeDebugOutput(LPCWSTR text);
  static bool AnswerKeyState(int key, SHORT& state);
  static void BeforeWait();

  // Routes the platform's calls to the functions above; called on first use.
  static void Install();
};
