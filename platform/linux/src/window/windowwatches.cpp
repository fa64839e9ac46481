/*
 * Holds one shared list of callbacks, each tied to a window and an owner. Destroying moves a
 * window's entries out of the list and runs them, so a watch fires at most once.
 */
#include "windowwatches.h"

#include <algorithm>
#include <utility>
#include <vector>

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

void WindowWatches::Add(HWND window, const void* owner, std::function<void()> destroying) {
  Watches().push_back({window, owner, std::move(destroying)});
}

// Drops the owner's watches on every window; an owner with none is no error.
void WindowWatches::Remove(const void* owner) {
  std::vector<Watcher>& watches = Watches();
  watches.erase(std::remove_if(watches.begin(), watches.end(),
                               [owner](const Watcher& watch) { return watch.owner == owner; }),
                watches.end());
}

void WindowWatches::Destroying(HWND window) {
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
  // Runs in the order of adding, which the extraction above preserves.
  for (Watcher& watch : due) {
    watch.destroying();
  }
}
