#include "displayloss.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "messagequeue.h"

namespace {

bool lost = false;
// The process that watches; SDL runs its X11 message boxes in forked
// children, which have only themselves to end.
pid_t watcher = 0;
bool watching = false;

// Should anything on the way out wait on the dead connection (a driver, a
// library's exit handler), the program still ends.
void EndSoonWhatever() {
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      std::fflush(nullptr);
      _exit(1);
    }).detach();
  } catch (const std::system_error&) {
  }
}

// Xlib's handling of a lost connection may not return to the call that met
// it: when this returns, Xlib exits with status 1. The line said is the
// program's, in place of Xlib's.
int OnConnectionError(Display*) {
  if (getpid() != watcher) {
    _exit(1);
  }
  DisplayLoss::Report("x11");
  return 0;
}

}  // namespace

void DisplayLoss::Report(const char* driver) {
  if (lost) {
    return;
  }
  lost = true;
  std::fprintf(stderr, "The display went away (%s connection ended); the program ends.\n",
               driver != nullptr ? driver : "window system");
  std::fflush(stderr);
  MessageQueue::Instance().PostQuit(1);
  EndSoonWhatever();
}

bool DisplayLoss::Happened() {
  return lost;
}

void DisplayLoss::Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (watching || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  watching = true;
  watcher = getpid();
  XSetIOErrorHandler(OnConnectionError);
}
