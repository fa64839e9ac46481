#include "nativewindow.h"

#include <algorithm>
#include <vector>

#include "windowobject.h"

SDL_Window* NativeWindow::FromHandle(HWND window) {
  WindowObject* object = WindowObject::FromHandle(window);
  return object != nullptr ? object->Native() : nullptr;
}

bool NativeWindow::ClientSize(HWND window, UINT& width, UINT& height) {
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

namespace {

struct Watcher {
  HWND window;
  const void* owner;
  std::function<void()> destroying;
};

std::vector<Watcher>& Watches() {
  static std::vector<Watcher> watches;
  return watches;
}

}  // namespace

void NativeWindow::Watch(HWND window, const void* owner, std::function<void()> destroying) {
  Watches().push_back({window, owner, std::move(destroying)});
}

void NativeWindow::Unwatch(const void* owner) {
  std::vector<Watcher>& watches = Watches();
  watches.erase(std::remove_if(watches.begin(), watches.end(),
                               [owner](const Watcher& watch) { return watch.owner == owner; }),
                watches.end());
}

void NativeWindow::Destroying(HWND window) {
  // Taken out first: a callback may unwatch, which must not disturb the walk.
  std::vector<Watcher> due;
  std::vector<Watcher>& watches = Watches();
  for (auto it = watches.begin(); it != watches.end();) {
    if (it->window == window) {
      due.push_back(std::move(*it));
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
  for (Watcher& watch : due) {
    watch.destroying();
  }
}
