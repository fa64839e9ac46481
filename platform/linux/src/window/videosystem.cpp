#include "videosystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "displayloss.h"
#include "messagequeue.h"
#include "sdlevents.h"

namespace {

struct State {
  bool headless = false;
  int headlessWidth = 0;
  int headlessHeight = 0;
  bool tried = false;
  bool started = false;
};

State state;

bool NowhereDriver(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// False for SDL's offscreen and dummy drivers, unless the user asked for one
// by name.
bool AcceptableDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    return false;
  }
  if (!NowhereDriver(driver)) {
    return true;
  }
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  return requested != nullptr && SDL_strcasecmp(requested, driver) == 0;
}

// A display that went away has nothing left to tidy up, and its
// connections would only meet the loss again.
void QuitVideo() {
  if (!DisplayLoss::Happened()) {
    SDL_Quit();
  }
}

}  // namespace

bool VideoSystem::Available() {
  if (state.headless) {
    return false;
  }
  if (!state.tried) {
    state.tried = true;
    // Ctrl+C and kill keep their usual meaning; closing the window is a
    // window message, not SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Where no display server answers, SDL falls back to drivers that draw
    // nowhere, and a window there would be invisible. A server that is
    // busy starting up is given a few more chances before giving up.
    const char* display = SDL_getenv("DISPLAY");
    const int attempts = display != nullptr && display[0] != '\0' ? 5 : 1;
    for (int attempt = 0; attempt < attempts; attempt++) {
      if (attempt > 0) {
        SDL_Delay(200);
      }
      state.started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (!state.started || AcceptableDriver()) {
        break;
      }
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      state.started = false;
    }
    if (!state.started && attempts == 1) {
      const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
      if (wayland == nullptr || wayland[0] == '\0') {
        std::fprintf(stderr, "No display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
      } else {
        std::fprintf(stderr, "No display can be reached at WAYLAND_DISPLAY=%s.\n", wayland);
      }
    }
    if (!state.started && attempts > 1) {
      // The reason the X11 driver gives says most.
      if (SDL_VideoInit("x11") != 0) {
        std::fprintf(stderr, "No display can be reached: %s\n", SDL_GetError());
      } else {
        std::fprintf(stderr, "No display could be reached until a last try.\n");
        SDL_VideoQuit();
      }
    }
    if (state.started) {
      std::atexit(QuitVideo);
    }
  }
  return state.started;
}

bool VideoSystem::OnScreen() {
  if (!Available()) {
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && !NowhereDriver(driver);
}

bool VideoSystem::Headless() {
  return state.headless;
}

void VideoSystem::SetHeadless(bool headless, int screenWidth, int screenHeight) {
  state.headless = headless;
  state.headlessWidth = screenWidth;
  state.headlessHeight = screenHeight;
}

void VideoSystem::ScreenSize(int& width, int& height) {
  width = 0;
  height = 0;
  if (state.headless) {
    width = state.headlessWidth;
    height = state.headlessHeight;
    return;
  }
  SDL_DisplayMode mode;
  if (Available() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  }
}

[[gnu::hot]] void VideoSystem::Pump() {
  if (state.headless || !state.started) {
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    SdlEvents::Translate(event);
  }
}

bool VideoSystem::WaitForMessage() {
  if (state.headless || !state.started) {
    return false;
  }
  MessageQueue& queue = MessageQueue::Instance();
  while (queue.Empty()) {
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) {
      return false;
    }
    SdlEvents::Translate(event);
    Pump();
  }
  return true;
}

bool VideoSystem::DisplayLost() {
  return DisplayLoss::Happened();
}
