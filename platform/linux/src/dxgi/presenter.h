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
  // How many holds on the back buffer's image the presenter keeps of its
  // own (a view to copy it from, made at the first present): no program's.
  virtual long ImageHolds() const { return 0; }
};
