// The cost of one full scene rebuild on a size change, as the viewer makes
// it when its window reports a new client size: the scene's Initialize
// tears everything down and builds it again for that size, and the next
// frame presents. Runs on the X display of DISPLAY, with a real window, from
// the folder that holds the viewer's shader sources. The window is resized
// through the X server, as a user dragging its frame would, and the scene
// rebuilt for the client size it then reports.
//
//   rebuildbench [REBUILDS] [NATIVE-START-UP-MS]
//
// Prints the median of REBUILDS (default 40) rebuilds with its breakdown by
// platform operation, and, given the native start-up's time, their ratio.

#include <windows.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <graphicsclass.h>
#include <platformtest/faultseam.h>

#include "calltimeline.h"
#include "stats.h"
#include "testwindow.h"
#include "xwindowsearch.h"

namespace {

using Clock = CallTimeline::Clock;

const double TargetRatio = 0.5;
const wchar_t* const ClassName = L"Engine";

struct Size {
  int width, height;
};
// A smaller size and the window's start size, in turn: every rebuild is
// for a new size.
const Size Sizes[] = {{640, 480}, {800, 600}};
const double ResizeSeconds = 5.0;

HWND MakeWindow() {
  HWND window = MakeTestWindow(ClassName, 800, 600);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOW);
  }
  return window;
}

void DispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Asks the X server for the new size and waits until the window reports
// it as its client size.
bool Resize(Display* display, Window xWindow, HWND window, const Size& size) {
  XResizeWindow(display, xWindow, size.width, size.height);
  XSync(display, False);
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(ResizeSeconds));
  while (Clock::now() < until) {
    DispatchPending();
    RECT client{};
    if (GetClientRect(window, &client) && client.right - client.left == size.width &&
        client.bottom - client.top == size.height) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int rebuilds = argc > 1 ? std::atoi(argv[1]) : 40;
  const double startUpMs = argc > 2 ? std::atof(argv[2]) : 0.0;
  if (rebuilds < 1) {
    std::fprintf(stderr, "usage: %s [REBUILDS] [NATIVE-START-UP-MS]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  HWND window = MakeWindow();
  GraphicsClass graphics;
  if (display == nullptr || window == nullptr || !graphics.Initialize(800, 600, window) ||
      !graphics.Frame()) {
    std::fprintf(stderr, "rebuildbench: the scene did not start\n");
    return 1;
  }
  DispatchPending();
  const Window xWindow = FindViewableWindow(display, DefaultRootWindow(display), "Engine", 1);
  if (xWindow == 0) {
    std::fprintf(stderr, "rebuildbench: the window is not on the X display\n");
    return 1;
  }

  std::vector<double> rebuildTimes, frameTimes, totals;
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> parts;
  for (int i = 0; i < rebuilds; ++i) {
    const Size size = Sizes[i % 2];
    if (!Resize(display, xWindow, window, size)) {
      std::fprintf(stderr, "rebuildbench: the window did not take %d x %d\n", size.width,
                   size.height);
      return 1;
    }
    platformtest::ClearFaults();
    platformtest::RecordCalls();
    const Clock::time_point begin = Clock::now();
    const bool rebuilt = graphics.Initialize(size.width, size.height, window);
    const Clock::time_point built = Clock::now();
    const bool drawn = rebuilt && graphics.Frame();
    const Clock::time_point presented = Clock::now();
    if (!drawn) {
      std::fprintf(stderr, "rebuildbench: rebuild %d failed\n", i + 1);
      return 1;
    }
    const CallTimeline timeline(begin, built);
    std::vector<std::pair<std::string, double>> these;
    these.emplace_back("before the first platform call (the old scene's shutdown)",
                       timeline.BeforeFirstCallMs());
    for (const CallTimeline::Operation& operation : timeline.Operations()) {
      these.emplace_back(operation.name + " x" + std::to_string(operation.calls), operation.ms);
    }
    for (const auto& part : these) {
      if (parts.find(part.first) == parts.end()) {
        order.push_back(part.first);
      }
      parts[part.first].push_back(part.second);
    }
    rebuildTimes.push_back(Milliseconds(built - begin));
    frameTimes.push_back(Milliseconds(presented - built));
    totals.push_back(Milliseconds(presented - begin));
  }
  platformtest::ClearFaults();
  graphics.Shutdown();
  DestroyTestWindow(window, ClassName);
  XCloseDisplay(display);

  std::printf("scene rebuild on a size change, median of %d (ms):\n", rebuilds);
  for (const std::string& name : order) {
    const double ms = Median(parts[name]);
    if (ms >= 0.05) {
      std::printf("  %8.1f  %s\n", ms, name.c_str());
    }
  }
  std::printf("  %8.1f  the scene's Initialize in all\n", Median(rebuildTimes));
  std::printf("  %8.1f  the first frame after it (pipelines, swap chain, present)\n",
              Median(frameTimes));
  const double total = Median(totals);
  if (startUpMs > 0.0) {
    std::printf(
        "rebuild: %.1f ms to the first frame after it, native start-up %.1f ms, "
        "ratio %.2f (target <= %.1f)\n",
        total, startUpMs, total / startUpMs, TargetRatio);
  } else {
    std::printf("rebuild: %.1f ms to the first frame after it (no start-up time given)\n", total);
  }
  return 0;
}
