#include "failingnew.h"

#include <dlfcn.h>

#include <new>

namespace {

// Per thread: the driver's worker threads neither take the failure nor
// move it.
thread_local int countdown = 0;
thread_local bool failed = false;

// Libraries (the driver's shader compiler among them) are left alone: only
// the executable's code, the platform's included, is made to fail.
bool FromThisExecutable(const void* caller) {
  static const void* const executable = [] {
    Dl_info self = {};
    dladdr(reinterpret_cast<const void*>(&failingnew::Fail), &self);
    return self.dli_fbase;
  }();
  Dl_info info = {};
  return dladdr(caller, &info) != 0 && info.dli_fbase == executable;
}

using NewFunction = void* (*)(std::size_t);

// The operator new this one stands in front of (the C++ runtime's, or the
// sanitizer's), so that the matching delete frees what it gives.
NewFunction Next(const char* name) {
  return reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, name));
}

void* Allocate(std::size_t size, const void* caller, NewFunction next) {
  if (countdown > 0 && FromThisExecutable(caller) && --countdown == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  return next(size);
}

}  // namespace

namespace failingnew {

void Fail(int nth) {
  countdown = nth;
  failed = false;
}

bool Failed() {
  return failed;
}

void Stop() {
  countdown = 0;
}

}  // namespace failingnew

void* operator new(std::size_t size) {
  static const NewFunction next = Next("_Znwm");
  return Allocate(size, __builtin_return_address(0), next);
}

void* operator new[](std::size_t size) {
  static const NewFunction next = Next("_Znam");
  return Allocate(size, __builtin_return_address(0), next);
}
