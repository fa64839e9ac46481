/*
 * Implements the Windows performance-counter calls on CLOCK_MONOTONIC, counted in nanoseconds.
 * Both calls go through PerformanceCounter, where one file-wide fake replaces the time and the
 * frequency together while it is active. A test calls Fake first, then Advance to move time, and
 * Restore to return to the real clock.
 */
#include "performancecounter.h"

#include <time.h>

namespace {

constexpr LONGLONG nanosecondsPerSecond = 1000000000;

struct FakeCounter {
  bool active = false;
  LONGLONG frequency = 0;
  LONGLONG value = 0;
};

FakeCounter fake;
int queries = 0;

}  // namespace

LONGLONG PerformanceCounter::Frequency() {
  return fake.active ? fake.frequency : nanosecondsPerSecond;
}

LONGLONG PerformanceCounter::Now() {
  // Counts real and faked reads alike; Fake and Restore set it back to zero.
  ++queries;
  if (fake.active) {
    return fake.value;
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 5 ns give 2000000005.
  return static_cast<LONGLONG>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

void PerformanceCounter::Fake(LONGLONG frequency, LONGLONG start) {
  fake.active = true;
  fake.frequency = frequency;
  fake.value = start;
  queries = 0;
}

void PerformanceCounter::Advance(LONGLONG counts) {
  fake.value += counts;
}

void PerformanceCounter::Restore() {
  fake = FakeCounter();
  queries = 0;
}

int PerformanceCounter::Queries() {
  return queries;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = PerformanceCounter::Frequency();
  // Windows reports failure only when there is no counter.
  return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = PerformanceCounter::Now();
  return TRUE;
}
