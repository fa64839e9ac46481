#pragma once

#include <utility>

// Holds one reference to a COM object and releases it when it goes, so that
// a failed assertion part-way through a test leaks nothing into the
// fixture's final reference count.
template <typename T>
class ComRef {
public:
  ComRef() = default;
  explicit ComRef(T* object) : object(object) {}
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  T* Get() const { return object; }
  T* operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }

  // For the out parameter of a Create call; drops what was held.
  T** Put() {
    Reset();
    return &object;
  }
  // Releases the reference now, returning what Release returned (0 when
  // nothing was held).
  unsigned long Reset() {
    unsigned long count = 0;
    if (object) {
      count = object->Release();
      object = nullptr;
    }
    return count;
  }

private:
  T* object = nullptr;
};
