#pragma once

// Counts the platform's COM objects that are alive, so that tests can show
// every object was released exactly once.
class LiveObjects {
public:
  static void Created();
  static void Destroyed();
  static long Count();
};
