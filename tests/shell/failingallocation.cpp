#include "failingallocation.h"

#include <new>

namespace {

int countdown = 0;

}  // namespace

namespace allocationtest {

void FailNothrowAllocation(int nth) {
  countdown = nth;
}

void StopFailingAllocations() {
  countdown = 0;
}

}  // namespace allocationtest

// The program's nothrow allocations come here. The memory itself comes from
// the ordinary operator new, so that the ordinary delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (countdown > 0 && --countdown == 0) {
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (countdown > 0 && --countdown == 0) {
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
