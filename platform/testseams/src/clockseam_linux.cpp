/*
 * Forwards the clock controls that tests call to the static functions of PerformanceCounter; this
 * layer keeps no state of its own.
 */
#include <platformtest/clockseam.h>

#include "../../linux/src/performancecounter.h"

namespace platformtest {

void FakePerformanceCounter(LONGLONG frequency, LONGLONG start) {
  PerformanceCounter::Fake(frequency, start);
}

void AdvancePerformanceCounter(LONGLONG counts) {
  PerformanceCounter::Advance(counts);
}

void RestorePerformanceCounter() {
  PerformanceCounter::Restore();
}

int PerformanceCounterQueries() {
  return PerformanceCounter::Queries();
}

}  // namespace platformtest
