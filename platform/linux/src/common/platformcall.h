#pragma once

// Where a call of the program enters the platform. The platform's own work
// may still throw where a standard container allocates, but nothing may be
// thrown back across the API: Guarded ends such a call with the answer the
// call gives when it fails. The mark also tells the allocation seam that
// the thread is inside a platform call.
class PlatformCall {
public:
  PlatformCall() noexcept { ++depth; }
  ~PlatformCall() { --depth; }
  PlatformCall(const PlatformCall&) = delete;
  PlatformCall& operator=(const PlatformCall&) = delete;

  static bool Inside() noexcept { return depth > 0; }

  // Work of the test seams inside a call (the fault record), which is not
  // the platform's own.
  class Aside {
  public:
    Aside() noexcept : saved(depth) { depth = 0; }
    ~Aside() { depth = saved; }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

  private:
    int saved;
  };

private:
  static thread_local int depth;
};

// Runs work as a platform call; failed is what the call answers when the
// work throws anything (E_OUTOFMEMORY, a null handle, FALSE). The one place
// the platform catches: nothing below a call's entry needs to.
template <typename Result, typename Work>
Result Guarded(Result failed, Work&& work) noexcept {
  PlatformCall call;
  try {
    return work();
  } catch (...) {
    return failed;
  }
}

// The same for a call that answers nothing: failed() is what the call does
// when the work throws (a debug device's line).
template <typename Work, typename Failed>
void GuardedVoid(Work&& work, Failed&& failed) noexcept {
  PlatformCall call;
  try {
    work();
  } catch (...) {
    failed();
  }
}
