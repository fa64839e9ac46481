#include "fakeclock.h"

#include <platformtest/clockseam.h>

namespace {

struct FakeCounter {
  bool active = false;
  LONGLONG frequency = 0;
  LONGLONG value = 0;
};

FakeCounter fake;
int queries = 0;

}  // namespace

bool FakeClock::Answer(bool frequency, LARGE_INTEGER* value) {
  if (!fake.active) {
    return false;
  }
  if (frequency) {
    value->QuadPart = fake.frequency;
  } else {
    ++queries;
    value->QuadPart = fake.value;
  }
  return true;
}

namespace platformtest {

void FakePerformanceCounter(LONGLONG frequency, LONGLONG start) {
  FakeClock::Install();
  fake.active = true;
  fake.frequency = frequency;
  fake.value = start;
  queries = 0;
}

void AdvancePerformanceCounter(LONGLONG counts) {
  fake.value += counts;
}

void RestorePerformanceCounter() {
  fake = FakeCounter();
  queries = 0;
}

int PerformanceCounterQueries() {
  return queries;
}

}  // namespace platformtest
