#pragma once

#include <chrono>

// Keeps presents with a sync interval to the display's refresh rate where
// the presentation engine does not wait for a vertical blank itself (a
// virtual display, X11 put-image), so that vsync caps the frame rate
// everywhere.
class FramePacer {
public:
  // Waits until syncInterval refreshes of a refreshHz display have passed
  // since the last paced frame; interval 0 does not wait and starts afresh.
  void Pace(unsigned syncInterval, double refreshHz);

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point next;
  bool running = false;
};
