#pragma once

// Where a helper was called from, so that the failures it reports name the
// test's line rather than its own. As a default argument, CallSite::Here()
// is evaluated at each call; a helper that calls another passes its own on.
struct CallSite {
  const char* file;
  int line;

  static CallSite Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return CallSite{file, line};
  }
};
