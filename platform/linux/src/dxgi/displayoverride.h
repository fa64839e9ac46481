#pragma once

#include <string>
#include <vector>

#include <dxgi.h>

// A display that tests put in place of the window system's (through the
// display seam): adapter 0 then describes itself from it and has it as its
// one output.
class DisplayOverride {
public:
  struct Display {
    std::vector<DXGI_MODE_DESC> modes;
    DXGI_RATIONAL refreshRate{60, 1};
    std::wstring adapterDescription;
    SIZE_T dedicatedVideoMemory = 0;
  };

  static void Use(const Display& display);
  static void Clear();
  // False when the window system's displays are in use.
  static bool Current(Display* display);
};
