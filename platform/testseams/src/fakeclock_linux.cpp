/*
 * Hooks FakeClock::Answer into PerformanceCounter; installing again sets the same function.
 */
#include "fakeclock.h"

#include "runtime/performancecounter.h"

void FakeClock::Install() {
  PerformanceCounter::SetAnswer(FakeClock::Answer);
}
