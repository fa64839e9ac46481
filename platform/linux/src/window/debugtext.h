#pragma once

#include <windows.h>

// OutputDebugStringW's work: the text goes to standard error, as it is.
class DebugText {
public:
  // Returns true to take the text in the platform's place.
  typedef bool (*Catcher)(LPCWSTR text);

  static void Write(LPCWSTR text);
  static void SetCatcher(Catcher catcher);
};
