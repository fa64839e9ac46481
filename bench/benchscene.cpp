/*
 * Sets up a window and the graphics scene for benchmarking, drives frames through it and tears it
 * down. Start chooses the platform settings before it makes the window, then builds the scene
 * through Rebuild, which can be called again later for another size. Both report failure through
 * the error string.
 */
#include "benchscene.h"

#include <platformtest/displayseam.h>
#include <platformtest/headlessseam.h>
#include <platformtest/windowseam.h>

#include "testwindow.h"

namespace {

const wchar_t* const ClassName = L"EngineBench";

DXGI_MODE_DESC Mode(UINT width, UINT height) {
  DXGI_MODE_DESC mode = {};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.Width = width;
  mode.Height = height;
  mode.RefreshRate = {60, 1};
  return mode;
}

// What the scene's message boxes said, for a build that failed.
std::string Boxes() {
  std::string said;
  for (const platformtest::CapturedMessageBox& box : platformtest::CapturedMessageBoxes()) {
    said += " [";
    // Keeps the low byte of each wide character, which leaves ASCII text unchanged.
    for (wchar_t c : box.caption + L": " + box.text) said += static_cast<char>(c);
    said += "]";
  }
  return said;
}

}  // namespace

// Also covers a Start that failed halfway, after the window was made.
BenchScene::~BenchScene() {
  Stop();
}

bool BenchScene::Start(int width, int height, bool windowed, std::string* error) {
  if (!windowed) {
    platformtest::UseHeadlessWindows(1280, 1024);
    platformtest::VirtualDisplay display;
    display.modes = {Mode(640, 480), Mode(800, 600)};
    platformtest::UseVirtualDisplay(display);
  }
  platformtest::KeepPresentedFrames(false);
  platformtest::PacePresents(false);
  platformtest::CaptureMessageBoxes();

  window = MakeTestWindow(ClassName, width, height);
  if (window == nullptr) {
    *error = "no window";
    return false;
  }
  if (windowed) {
    ShowWindow(window, SW_SHOW);
  }
  return Rebuild(width, height, error);
}

// Takes at most one message, so a longer queue drains over several frames.
bool BenchScene::Pass() {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return graphics.Frame();
}

bool BenchScene::Rebuild(int width, int height, std::string* error) {
  if (!graphics.Initialize(width, height, window)) {
    *error = "the scene did not build:" + Boxes();
    return false;
  }
  return true;
}

// May run twice, by an explicit call and again from the destructor; clearing window keeps it from
// being destroyed a second time.
void BenchScene::Stop() {
  graphics.Shutdown();
  if (window != nullptr) {
    DestroyTestWindow(window, ClassName);
    window = nullptr;
  }
}
