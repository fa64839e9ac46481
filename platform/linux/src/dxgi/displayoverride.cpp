/*
 * Keeps one process-wide display with a flag saying whether it is in force; setting, clearing and
 * reading it take the same lock, so a reader gets a whole copy.
 */
#include "displayoverride.h"

#include <mutex>

namespace {

struct State {
  std::mutex lock;
  bool active = false;
  DisplayOverride::Display display;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

void DisplayOverride::Use(const Display& display) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.active = true;
  state.display = display;
}

void DisplayOverride::Clear() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.active = false;
  state.display = Display();
}

bool DisplayOverride::Current(Display* display) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  // With a null display the call only asks whether one is set.
  if (state.active && display != nullptr) {
    *display = state.display;
  }
  return state.active;
}
