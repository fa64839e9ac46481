#pragma once

#include <windows.h>

// The clock behind QueryPerformanceCounter: CLOCK_MONOTONIC in nanoseconds,
// unless a test has put a fake counter in its place.
class PerformanceCounter {
public:
  static LONGLONG Frequency();
  static LONGLONG Now();

  // Test seam: a counter that stands still until advanced.
  static void Fake(LONGLONG frequency, LONGLONG start);
  static void Advance(LONGLONG counts);
  static void Restore();
  static int Queries();
};
