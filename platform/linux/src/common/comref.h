#pragma once

// The one reference to a platform object that is being made: released
// unless it is handed out, so that a make that fails or throws half-way
// leaves nothing behind.
template <typename Object>
class ComRef {
public:
  explicit ComRef(Object* object) : object(object) {}
  ~ComRef() {
    if (object != nullptr) {
      object->Release();
    }
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  explicit operator bool() const { return object != nullptr; }
  Object* operator->() const { return object; }
  Object& operator*() const { return *object; }
  Object* Get() const { return object; }
  // Hands the reference out.
  Object* Detach() {
    Object* handed = object;
    object = nullptr;
    return handed;
  }

private:
  Object* object;
};
