#include "fakeclock.h"

#include <platformtest/clockseam.h>

#include <thread>

namespace {

struct FakeCounter {
  bool active = false;
  LONGLONG frequency = 0;
  LONGLONG value = 0;
};

FakeCounter fake;
int queries = 0;
// Only the test's own thread is counted: a runtime's helper thread that
// reads the counter is no query of the code under test.
std::thread::id countedThread;

}  // namespace

bool FakeClock::Answer(bool frequency, LARGE_INTEGER* value) {
  if (!fake.active) {
    return false;
  }
  if (frequency) {
    value->QuadPart = fake.frequency;
  } else {
    if (std::this_thread::get_id() == countedThread) {
      ++queries;
    }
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
  countedThread = std::this_thread::get_id();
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
