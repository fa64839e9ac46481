#pragma once

#include <windows.h>

// Lets a test own the performance counter instead of sleeping: while faked,
// QueryPerformanceFrequency reports the given frequency and
// QueryPerformanceCounter stands still until advanced.
namespace platformtest {

void FakePerformanceCounter(LONGLONG frequency, LONGLONG start);
void AdvancePerformanceCounter(LONGLONG counts);
void RestorePerformanceCounter();
// QueryPerformanceCounter calls since the counter was faked.
int PerformanceCounterQueries();

}  // namespace platformtest
