/*
 * Prepares and takes down the surroundings of a Direct3D object test. SetUp puts the platform's
 * display in place before it makes the window, and TearDown shuts the object down first, then
 * undoes the captures and the display.
 */
#include "d3dclassfixture.h"

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#endif

#include "testwindow.h"

namespace {

const wchar_t* const ClassName = L"D3DClassTest";

}  // namespace

void D3DClassTest::SetUp() {
#ifndef _WIN32
  platformtest::UseHeadlessWindows(1280, 1024);
  platformtest::VirtualDisplay display;
  DXGI_MODE_DESC mode = {};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.Width = 800;
  mode.Height = 600;
  mode.RefreshRate = {60, 1};
  display.modes.push_back(mode);
  // push_back stored a copy, so the same variable can describe the second mode; its format carries
  // over.
  mode.Width = 1280;
  mode.Height = 1024;
  mode.RefreshRate = {75, 1};
  display.modes.push_back(mode);
  platformtest::UseVirtualDisplay(display);
  platformtest::ClearSwapChainRecord();
  platformtest::ClearFaults();
#endif
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();

  window = MakeTestWindow(ClassName, 800, 600);
  ASSERT_NE(window, nullptr);
}

void D3DClassTest::TearDown() {
  // Shutdown has to come first: the swap chain refers to the window, and the live object count
  // below must be 0.
  direct3D.Shutdown();
  DestroyTestWindow(window, ClassName);
  platformtest::StopCapturingTraces();
  platformtest::RestoreWindowSeams();
#ifndef _WIN32
  platformtest::ClearFaults();
  EXPECT_EQ(platformtest::LiveObjectCount(), 0);
  platformtest::UseRealDisplay();
  platformtest::UseDisplayWindows();
#endif
}

bool D3DClassTest::InitializeAt(int width, int height, bool vsync) {
  return direct3D.Initialize(width, height, vsync, window, false, 1000.0f, 0.1f);
}
