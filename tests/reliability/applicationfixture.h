#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sourcedirectory.h"

// The application with the real scene, headless, on a virtual display that
// has a mode of the window's 800 x 600, in a fresh working directory that
// holds the viewer's shader sources; message boxes and traces captured and
// every key up. A test ends with as many live platform objects as it began
// with, and without a word from the Vulkan validation layer, which every
// device the scene makes runs under.
class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Forgets the boxes and traces captured so far.
  static void ClearCaptures();
  // The application's window while it exists; null before and after.
  static HWND ApplicationWindow();

  // Platform objects alive before the test began.
  long liveAtStart = 0;

private:
  long validationAtStart = 0;
  SourceDirectory sources;
};

// Takes and dispatches whatever is queued, as a message loop would.
void DispatchPending();

// Frames shown and draws made, by every device, since the process started.
struct FrameCounts {
  long presents;
  long draws;
};
FrameCounts CountFrames();
