#include "timerclass.h"

TimerClass::TimerClass() {}

TimerClass::~TimerClass() {}

bool TimerClass::Initialize() {
  LARGE_INTEGER counter;

  // The return value says nothing more than the frequency does.
  QueryPerformanceFrequency(&counter);
  frequency = counter.QuadPart;
  if (frequency == 0) {
    return false;
  }

  ticksPerMs = static_cast<float>(frequency / 1000);

  QueryPerformanceCounter(&counter);
  startTime = counter.QuadPart;

  return true;
}

void TimerClass::Frame() {
  LARGE_INTEGER counter;
  INT64 currentTime;
  float timeDifference;

  QueryPerformanceCounter(&counter);
  currentTime = counter.QuadPart;

  timeDifference = static_cast<float>(currentTime - startTime);

  // A counter slower than 1000 counts per second has no whole count per
  // millisecond; convert through the frequency instead of dividing by zero.
  if (ticksPerMs > 0.0f) {
    frameTime = timeDifference / ticksPerMs;
  } else {
    frameTime = timeDifference * 1000.0f / static_cast<float>(frequency);
  }

  startTime = currentTime;
}

float TimerClass::GetTime() {
  return frameTime;
}
