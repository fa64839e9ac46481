#pragma once

#include <windows.h>

// OutputDebugStringW's work: the text goes to standard error, as it is.
class DebugText {
public:
  // Takes the text in the platform's place.
  typedef void (*Catcher)(LPCWSTR text);

  static void Write(LPCWSTR text);
  static void SetCatcher(Catcher catcher);
};
