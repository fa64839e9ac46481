#include "platformallocation.h"

#include <dlfcn.h>

#include <cstring>

#include <new>

#include <platformtest/faultseam.h>

namespace {

using OperatorNew = void* (*)(std::size_t);

// Enough for the calls of one start, rebuild or frame; beyond it nothing is
// counted. A fixed table: counting must not allocate.
const long MaxCalls = 4096;

thread_local bool counting = false;
thread_local int countedBefore = 0;
thread_local int counted[MaxCalls];
// The call whose allocation fails: AnyCall for any, and none before Fail.
const long AnyCall = -3;
thread_local long armedCall = -2;
thread_local int countdown = 0;
thread_local bool failed = false;

bool FromThisExecutable(const void* caller) {
  static const void* const executable = [] {
    Dl_info self = {};
    dladdr(reinterpret_cast<const void*>(&platformallocation::Count), &self);
    return self.dli_fbase;
  }();
  Dl_info info = {};
  if (dladdr(caller, &info) == 0 || info.dli_fbase != executable) {
    return false;
  }
  // The nothrow operator new (failingallocation.cpp) takes its memory from
  // here for whoever called it, libraries too: the validation layer's
  // allocations, which come or not as its caches have the program already,
  // are no allocations of the platform's.
  return info.dli_sname == nullptr || (std::strcmp(info.dli_sname, "_ZnwmRKSt9nothrow_t") != 0 &&
                                       std::strcmp(info.dli_sname, "_ZnamRKSt9nothrow_t") != 0);
}

// The index of the recorded call the thread is in, or -1 before the first.
long CurrentCall() {
  return static_cast<long>(platformtest::RecordedCallCount()) - 1;
}

bool FailsNow(const void* caller) {
  if ((!counting && countdown == 0) || !platformtest::InsidePlatformCall() ||
      !FromThisExecutable(caller)) {
    return false;
  }
  const long call = CurrentCall();
  if (counting) {
    if (call < 0) {
      countedBefore++;
    } else if (call < MaxCalls) {
      counted[call]++;
    }
  }
  if (countdown > 0 && (call == armedCall || armedCall == AnyCall) && --countdown == 0) {
    failed = true;
    return true;
  }
  return false;
}

}  // namespace

namespace platformallocation {

void Count() {
  counting = true;
  countedBefore = 0;
  for (int& count : counted) {
    count = 0;
  }
}

Counted Counts() {
  const bool was = counting;
  counting = false;
  Counted result;
  result.beforeFirstCall = countedBefore;
  long last = -1;
  for (long i = 0; i < MaxCalls; i++) {
    if (counted[i] > 0) last = i;
  }
  result.perCall.assign(counted, counted + last + 1);
  counting = was;
  return result;
}

void Fail(long index, int nth) {
  armedCall = index;
  countdown = nth;
  failed = false;
}

void FailAny(int nth) {
  Fail(AnyCall, nth);
}

bool Failed() {
  return failed;
}

void Stop() {
  counting = false;
  countdown = 0;
  armedCall = -2;
}

}  // namespace platformallocation

void* operator new(std::size_t size) {
  if (FailsNow(__builtin_return_address(0))) {
    throw std::bad_alloc();
  }
  static void* (*const next)(std::size_t) =
      reinterpret_cast<OperatorNew>(dlsym(RTLD_NEXT, "_Znwm"));
  return next(size);
}

void* operator new[](std::size_t size) {
  if (FailsNow(__builtin_return_address(0))) {
    throw std::bad_alloc();
  }
  static void* (*const next)(std::size_t) =
      reinterpret_cast<OperatorNew>(dlsym(RTLD_NEXT, "_Znam"));
  return next(size);
}
