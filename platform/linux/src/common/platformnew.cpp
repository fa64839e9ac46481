/*
 * Turns the ordinary operator new's bad_alloc into null, so the new expression skips the
 * constructor.
 */
#include "platformnew.h"

#include <new>

void* operator new(std::size_t size, OrNullTag) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* memory, OrNullTag) noexcept {
  ::operator delete(memory);
}
