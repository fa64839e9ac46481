#pragma once

#include <windows.h>

#include <string>

#include "graphicsclass.h"

// The viewer's scene as the benchmarks run it: a headless window on a
// virtual display with 800 x 600 and 640 x 480 modes at 60 Hz, or a shown
// window on the X display; presents neither copied nor paced (as with
// vertical sync off), message boxes captured. The working directory must
// hold the four shader sources.
class BenchScene {
public:
  BenchScene() = default;
  BenchScene(const BenchScene&) = delete;
  BenchScene& operator=(const BenchScene&) = delete;
  ~BenchScene();

  // Makes the window and builds the scene; false with the reason in error.
  bool Start(int width, int height, bool windowed, std::string* error);
  // One frame through GraphicsClass::Frame.
  bool Frame() { return graphics.Frame(); }
  // A pass of the viewer's loop in a window: one queued message handled,
  // then a frame.
  bool Pass();
  // The whole scene built again, as a size change does.
  bool Rebuild(int width, int height, std::string* error);
  void Stop();

  HWND Window() const { return window; }

private:
  GraphicsClass graphics;
  HWND window = nullptr;
};
