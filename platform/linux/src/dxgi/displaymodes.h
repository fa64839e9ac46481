#pragma once

#include <vector>

#include <SDL.h>
#include <dxgi.h>

// The displays DXGI reports as outputs and their modes: the window system's
// (through SDL), or the display seam's virtual one.
class DisplayModes {
public:
  // The formats a swap chain can show, and so the only ones with modes.
  static bool SwapChainFormat(DXGI_FORMAT format);

  static UINT OutputCount();
  // Display's modes in format, ascending by width, height and refresh rate
  // as DXGI lists them (the virtual display's in its own order).
  static std::vector<DXGI_MODE_DESC> List(UINT display, DXGI_FORMAT format);
  static void Describe(UINT display, DXGI_OUTPUT_DESC* desc);

  // The refresh rate a swap chain on window keeps to: the desktop's, or 60 Hz
  // where the display reports none. window may be null (headless).
  static double RefreshHz(SDL_Window* window);
};
