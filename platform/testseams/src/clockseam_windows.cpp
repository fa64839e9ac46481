#include <platformtest/clockseam.h>

// Calls to kernel32 functions go through their import pointers
// (__imp_<name>). Defining those pointers here keeps the linker from taking
// kernel32's, so every call in the test executable reaches the functions
// below, which pass through to the real counter unless a test faked it.

namespace {

struct FakeCounter {
  bool active = false;
  LONGLONG frequency = 0;
  LONGLONG value = 0;
};

FakeCounter fake;
int queries = 0;

typedef BOOL(WINAPI* CounterFunction)(LARGE_INTEGER*);

CounterFunction Kernel32(const char* name) {
  FARPROC function = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
  return reinterpret_cast<CounterFunction>(reinterpret_cast<void*>(function));
}

BOOL WINAPI SeamQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (fake.active) {
    frequency->QuadPart = fake.frequency;
    return fake.frequency != 0 ? TRUE : FALSE;
  }
  static CounterFunction real = Kernel32("QueryPerformanceFrequency");
  return real(frequency);
}

BOOL WINAPI SeamQueryPerformanceCounter(LARGE_INTEGER* count) {
  ++queries;
  if (fake.active) {
    count->QuadPart = fake.value;
    return TRUE;
  }
  static CounterFunction real = Kernel32("QueryPerformanceCounter");
  return real(count);
}

}  // namespace

extern "C" {
CounterFunction __imp_QueryPerformanceFrequency = SeamQueryPerformanceFrequency;
CounterFunction __imp_QueryPerformanceCounter = SeamQueryPerformanceCounter;
}

namespace platformtest {

void FakePerformanceCounter(LONGLONG frequency, LONGLONG start) {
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
