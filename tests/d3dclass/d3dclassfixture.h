#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "d3dclass.h"

// A window for the Direct3D object, with message boxes and traces captured.
// On Linux the window is headless and DXGI reports a virtual display with
// an 800 x 600 mode at 60 Hz and a 1280 x 1024 one at 75 Hz; on Windows
// both are the system's.
class D3DClassTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Initialize with the scene's arguments, at the given size and vsync.
  bool InitializeAt(int width, int height, bool vsync = true);

  D3DClass direct3D;
  HWND window = nullptr;
};
