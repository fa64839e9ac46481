#pragma once

// The performance counter: a monotonic clock, counting nanoseconds.

#include "basetypes.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
