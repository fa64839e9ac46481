#pragma once

#include <windows.h>

// Measures the time between two frames with the performance counter.
class TimerClass {
public:
  TimerClass();
  TimerClass(const TimerClass&) = delete;
  TimerClass& operator=(const TimerClass&) = delete;
  ~TimerClass();

  bool Initialize();
  void Frame();

  float GetTime();

private:
  INT64 frequency;
  float ticksPerMs;
  INT64 startTime;
  float frameTime;
};
