/*
 * Lets code that holds only an HWND reach the window layer: handles are resolved through
 * WindowObject on each call, while watches and shown frames are passed on to WindowWatches and
 * KeyboardState.
 */
#include "nativewindow.h"

#include <utility>

#include "keyboardstate.h"
#include "windowobject.h"
#include "windowwatches.h"

SDL_Window* NativeWindow::FromHandle(HWND window) {
  WindowObject* object = WindowObject::FromHandle(window);
  return object != nullptr ? object->Native() : nullptr;
}

// On false, width and height are left as the caller had them.
[[gnu::hot]] bool NativeWindow::ClientSize(HWND window, UINT& width, UINT& height) {
  WindowObject* object = WindowObject::FromHandle(window);
  if (object == nullptr) {
    return false;
  }
  int clientWidth = 0, clientHeight = 0;
  object->ClientSize(clientWidth, clientHeight);
  width = static_cast<UINT>(clientWidth);
  height = static_cast<UINT>(clientHeight);
  return true;
}

void NativeWindow::Watch(HWND window, const void* owner, std::function<void()> destroying) {
  WindowWatches::Add(window, owner, std::move(destroying));
}

void NativeWindow::Unwatch(const void* owner) {
  WindowWatches::Remove(owner);
}

// Marks the keyboard stale; the next key query does the reading.
[[gnu::hot]] void NativeWindow::FrameShown() {
  KeyboardState::FrameShown();
}
