#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphicsclass.h"
#include "sourcedirectory.h"

// A window for the scene, run in a fresh working directory that holds
// copies of the four HLSL sources, with message boxes and traces captured.
// On Linux the window is headless, DXGI reports a virtual display with an
// 800 x 600 mode at 60 Hz, and the test ends with as many live platform
// objects as it began with.
class SceneTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  bool Initialize(int width = 800, int height = 600) {
    return graphics.Initialize(width, height, window);
  }

  // The captured boxes in order: "trace" for the error trace's own box,
  // otherwise "caption: text". Checks that every other box is an MB_OK box
  // owned by the window.
  std::vector<std::wstring> Boxes() const;
  // Forgets the boxes and traces captured so far.
  static void ClearCaptures();

  // Shader sources of the working directory.
  static void RemoveSource(const std::string& name);
  void RestoreSource(const std::string& name);

  GraphicsClass graphics;
  HWND window = nullptr;
  // Platform objects alive before the scene existed (Linux).
  long liveAtStart = 0;

private:
  SourceDirectory sources;
};

// The scene's messages, as its boxes show them.
std::wstring ErrorBox(const wchar_t* message);
