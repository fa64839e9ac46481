#pragma once

#include <dxgi.h>

// Where a swap chain's back buffer goes when it is presented: a window's
// Vulkan surface, or memory for a window that has nothing to show on.
class Presenter {
public:
  virtual ~Presenter() = default;

  // Shows the back buffer after the device's work so far. shown is false
  // when there was nothing to show it on (a window with no area).
  virtual HRESULT Present(UINT syncInterval, bool* shown) = 0;
};
