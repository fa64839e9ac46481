#pragma once

#include <atomic>

// How swap chains present, as the display seam sets it: whether headless
// ones copy each frame for the seam to read, and whether presents keep to
// the refresh rate their sync interval asks for. Both on by default.
// Read by every present: inline, with nothing to call.
class PresentOptions {
public:
  static void KeepFrames(bool keep) { keepFrames = keep; }
  static bool KeepingFrames() { return keepFrames; }

  static void Pace(bool paced) { pace = paced; }
  static bool Pacing() { return pace; }

private:
  static inline std::atomic<bool> keepFrames{true};
  static inline std::atomic<bool> pace{true};
};
