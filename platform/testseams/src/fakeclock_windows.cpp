#include "fakeclock.h"

// Calls to kernel32 functions go through their import pointers
// (__imp_<name>). Defining those pointers here keeps the linker from taking
// kernel32's, so every counter query in the test executable comes through
// the functions below, which pass it on to kernel32 unless it is faked.

namespace {

typedef BOOL(WINAPI* CounterQuery)(LARGE_INTEGER*);

CounterQuery Kernel32(const char* name) {
  FARPROC function = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
  return reinterpret_cast<CounterQuery>(reinterpret_cast<void*>(function));
}

BOOL WINAPI SeamQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (FakeClock::Answer(true, frequency)) {
    return frequency->QuadPart != 0 ? TRUE : FALSE;
  }
  static CounterQuery real = Kernel32("QueryPerformanceFrequency");
  return real(frequency);
}

BOOL WINAPI SeamQueryPerformanceCounter(LARGE_INTEGER* count) {
  if (FakeClock::Answer(false, count)) {
    return TRUE;
  }
  static CounterQuery real = Kernel32("QueryPerformanceCounter");
  return real(count);
}

}  // namespace

extern "C" {
CounterQuery __imp_QueryPerformanceFrequency = SeamQueryPerformanceFrequency;
CounterQuery __imp_QueryPerformanceCounter = SeamQueryPerformanceCounter;
}

void FakeClock::Install() {
  // The import pointers above are in place from the start.
}
