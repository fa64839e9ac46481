#pragma once

#include <windows.h>

// The clock behind QueryPerformanceCounter: CLOCK_MONOTONIC in nanoseconds.
// A test seam may answer the queries in its place.
class PerformanceCounter {
public:
  // Answers a frequency or a counter query, or returns false to let the
  // real clock answer.
  typedef bool (*Answer)(bool frequency, LARGE_INTEGER* value);

  static void SetAnswer(Answer answer);
};
