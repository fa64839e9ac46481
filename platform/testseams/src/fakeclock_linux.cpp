/*
 * Registers FakeClock::Answer with PerformanceCounter; installing again passes the same function.
 */
#include "fakeclock.h"

#include "../../linux/src/performancecounter.h"

void FakeClock::Install() {
  PerformanceCounter::SetAnswer(FakeClock::Answer);
}
