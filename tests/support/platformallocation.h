#pragma once

#include <cstddef>
#include <vector>

// Makes the platform's own allocations fail, as they would when memory runs
// out: those made by operator new (plain new, and the standard containers)
// from this executable's code while the thread is inside a platform call
// (the program's own are failed by failingallocation.h). Each is counted
// against the recorded platform call that began last, so a sweep can pick
// a few of every call's allocations. Calling thread only: the driver's
// worker threads neither take a failure nor move it. The one stand-in
// operator new of the tests.
namespace platformallocation {

// Counts from now until Stop: how many allocations each recorded call made,
// by its index (from 0); those before the first recorded call count at -1.
void Count();
struct Counted {
  int beforeFirstCall = 0;
  std::vector<int> perCall;
};
Counted Counts();

// Fails the nth allocation (1 = the first) made during recorded call
// index, counted from now.
void Fail(long index, int nth);
// Fails the nth allocation made inside any platform call, counted from now.
void FailAny(int nth);
// Whether the allocation asked for has failed yet.
bool Failed();
void Stop();

}  // namespace platformallocation
