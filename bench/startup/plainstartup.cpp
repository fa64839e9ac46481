// The start-up of a plain SDL and Vulkan program that shows what the viewer
// shows: the reference that the viewer's start-up is measured against. It
// opens the same window (titled "Engine", 800 x 600), makes a Vulkan
// instance, device and swapchain, the viewer's pipeline from SPIR-V made
// ahead, its buffers with the viewer's data, draws the frame and presents
// it, then waits until it is closed.
//
//   plainstartup SETUP
//
// SETUP is the file `engine_bench --write-plain-setup` writes, read before
// anything else: the programs need no compile, and a plain program would
// carry its data with it.

#include <SDL.h>
#include <SDL_vulkan.h>

#include <cstdio>
#include <string>

#include "plainvulkan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SETUP\n", argv[0]);
    return 2;
  }
  PlainVulkan::Setup setup;
  if (!PlainVulkan::Load(argv[1], &setup)) {
    std::fprintf(stderr, "plainstartup: cannot read %s\n", argv[1]);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "plainstartup: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Engine", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        static_cast<int>(setup.width),
                                        static_cast<int>(setup.height), SDL_WINDOW_VULKAN);
  if (window == nullptr) {
    std::fprintf(stderr, "plainstartup: %s\n", SDL_GetError());
    return 1;
  }
  setup.window = window;
  int status = 0;
  {
    PlainVulkan plain;
    std::string error;
    if (!plain.Create(setup, &error) || !plain.Frame()) {
      std::fprintf(stderr, "plainstartup: %s\n",
                   error.empty() ? "the frame failed" : error.c_str());
      status = 1;
    }
    // Shown until closed, as the viewer's window is.
    SDL_Event event;
    while (status == 0 && SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
