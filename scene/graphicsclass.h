#pragma once

#include <windows.h>

#include "cameraclass.h"

// Display settings, fixed at compile time.
const bool FullScreen = false;
const bool VerticalSync = true;
const float FarPlane = 1000.0f;
const float NearPlane = 0.1f;

// The scene: builds every graphics object for a window size, rebuilds them
// all on a new size, and renders one frame.
class GraphicsClass {
public:
  GraphicsClass();
  GraphicsClass(const GraphicsClass&) = delete;
  GraphicsClass& operator=(const GraphicsClass&) = delete;
  ~GraphicsClass();

  bool Initialize(int screenWidth, int screenHeight, HWND window);
  void Shutdown();
  bool Frame();

  CameraClass* camera;

private:
  bool Render();
};
