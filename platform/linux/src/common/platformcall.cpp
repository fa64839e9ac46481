/*
 * Holds each thread's nesting depth, zero outside platform calls.
 */
#include "platformcall.h"

thread_local int PlatformCall::depth = 0;
