#include "framepacer.h"

#include <thread>

[[gnu::hot]] void FramePacer::Pace(unsigned syncInterval, double refreshHz) {
  if (syncInterval == 0 || !(refreshHz > 0.0)) {
    running = false;
    return;
  }
  if (running) {
    std::this_thread::sleep_until(next);
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(syncInterval / refreshHz));
  // Steps of exactly one period keep the rate when waking up is a little
  // late; a frame that is late by a whole period starts the count again
  // rather than letting the next ones catch up in a burst.
  const Clock::time_point now = Clock::now();
  next = running && now < next + period ? next + period : now + period;
  running = true;
}
