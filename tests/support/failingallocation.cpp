#include "failingallocation.h"

#include <new>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

// Per thread: only the thread that asked counts, so that the allocations of
// the platform's worker threads neither take the failure nor move it.
thread_local int countdown = 0;
thread_local bool failed = false;
thread_local bool counting = false;
thread_local int counted = 0;

// Shared libraries (on Linux the Vulkan driver and its validation layer)
// allocate as their caches grow, so that their allocations come and go
// from one start to the next: only the executable's own code counts.
bool FromThisExecutable(const void* caller) {
#ifdef _WIN32
  (void)caller;
  return true;
#else
  static const void* const executable = [] {
    Dl_info self = {};
    dladdr(reinterpret_cast<const void*>(&allocationtest::FailNothrowAllocation), &self);
    return self.dli_fbase;
  }();
  Dl_info info = {};
  return dladdr(caller, &info) != 0 && info.dli_fbase == executable;
#endif
}

bool FailsNow(const void* caller) {
  if ((countdown == 0 && !counting) || !FromThisExecutable(caller)) {
    return false;
  }
  if (counting) {
    counted++;
  }
  if (countdown > 0 && --countdown == 0) {
    failed = true;
    return true;
  }
  return false;
}

}  // namespace

namespace allocationtest {

void FailNothrowAllocation(int nth) {
  countdown = nth;
  failed = false;
}

bool AllocationFailed() {
  return failed;
}

void StopFailingAllocations() {
  countdown = 0;
  counting = false;
}

void CountNothrowAllocations() {
  counting = true;
  counted = 0;
}

int CountedNothrowAllocations() {
  return counted;
}

}  // namespace allocationtest

// The program's nothrow allocations come here. The memory itself comes from
// the ordinary operator new, so that the ordinary delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (FailsNow(__builtin_return_address(0))) {
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (FailsNow(__builtin_return_address(0))) {
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
