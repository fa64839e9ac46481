#pragma once

#include <cstddef>

// A context's binding of a device child: a private reference, so the object
// lives while it is bound although the program may have released it, and
// the program's Release counts go on as Direct3D reports them.
template <typename T>
class BoundRef {
public:
  BoundRef() = default;
  ~BoundRef() { Reset(); }
  BoundRef(const BoundRef&) = delete;
  BoundRef& operator=(const BoundRef&) = delete;

  T* Get() const { return object; }
  T* operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }
  bool operator==(const T* other) const { return object == other; }
  bool operator!=(const T* other) const { return object != other; }
  bool operator==(std::nullptr_t) const { return object == nullptr; }
  bool operator!=(std::nullptr_t) const { return object != nullptr; }

  // Takes the new object before letting the old one go: binding what is
  // bound already must not delete it.
  void Set(T* next) {
    if (next == object) {
      return;
    }
    if (next != nullptr) {
      next->AddRefPrivate();
    }
    T* previous = object;
    object = next;
    if (previous != nullptr) {
      previous->ReleasePrivate();
    }
  }
  void Reset() { Set(nullptr); }

private:
  T* object = nullptr;
};
