/*
 * Answers the Windows performance-counter calls from CLOCK_MONOTONIC in nanoseconds, after
 * offering each query to the callback set by SetAnswer, if there is one.
 */
#include "performancecounter.h"

#include <time.h>

namespace {

constexpr LONGLONG nanosecondsPerSecond = 1000000000;

PerformanceCounter::Answer testAnswer = nullptr;

}  // namespace

void PerformanceCounter::SetAnswer(Answer answer) {
  testAnswer = answer;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  // A callback that returns true must have filled in the value, since nothing is written here
  // then.
  if (testAnswer == nullptr || !testAnswer(true, frequency)) {
    frequency->QuadPart = nanosecondsPerSecond;
  }
  // Windows reports failure only when there is no counter.
  return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (testAnswer == nullptr || !testAnswer(false, count)) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
  }
  return TRUE;
}
