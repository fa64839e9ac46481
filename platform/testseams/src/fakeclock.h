#pragma once

#include <windows.h>

// The state behind the clock seam, shared by both builds; each build routes
// its performance-counter queries here in its own way.
class FakeClock {
public:
  // Answers a frequency or a counter query while the counter is faked;
  // returns false otherwise, so that the real counter answers.
  static bool Answer(bool frequency, LARGE_INTEGER* value);

  // Routes the queries to Answer; called on the first fake.
  static void Install();
};
