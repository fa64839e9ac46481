#pragma once

// The performance counter: a monotonic clock, counting nanoseconds.

#include "basetypes.h"

#include <string.h>

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);

#define ZeroMemory(destination, length) memset((destination), 0, (length))
