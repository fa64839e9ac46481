// The viewer's frame rate with vertical sync on, as it runs: its own
// application object on the X display of DISPLAY (a virtual display under
// Xvfb), its loop running frames back to back for about ten seconds. The
// fault seam's record times each frame's first constant-buffer map; a
// failed map in the frame after the last one ends the loop.
//
//   pacingbench [FRAMES]
//
// Run from the folder that holds the viewer's shader sources. FRAMES
// (default 610) frames are presented; the rate is taken over the intervals
// from the tenth on (600 of them, ten seconds at 60 Hz by default): the
// first present makes the swap chain, and the frames just after it catch
// up with the pace that the first one started.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <applicationclass.h>
#include <dxgi.h>
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "calltimeline.h"

namespace {

using Clock = CallTimeline::Clock;

const char* const Map = "ID3D11DeviceContext::Map";
const int SettlingFrames = 10;
const double TargetPercent = 2.0;
// What the layer paces to where the display reports no rate.
const double UnreportedHz = 60.0;

// The refresh rate DXGI reports for the desktop's mode of output 0, or 0
// when it reports none.
double ReportedRefreshHz() {
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIOutput* output = nullptr;
  double hz = 0.0;
  if (SUCCEEDED(CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->EnumAdapters(0, &adapter)) &&
      SUCCEEDED(adapter->EnumOutputs(0, &output))) {
    DXGI_OUTPUT_DESC desc{};
    UINT count = 0;
    output->GetDesc(&desc);
    output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr);
    std::vector<DXGI_MODE_DESC> modes(count);
    if (count > 0 && SUCCEEDED(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count,
                                                          modes.data()))) {
      const LONG width = desc.DesktopCoordinates.right - desc.DesktopCoordinates.left;
      const LONG height = desc.DesktopCoordinates.bottom - desc.DesktopCoordinates.top;
      for (const DXGI_MODE_DESC& mode : modes) {
        if (static_cast<LONG>(mode.Width) == width && static_cast<LONG>(mode.Height) == height &&
            mode.RefreshRate.Denominator != 0) {
          hz = static_cast<double>(mode.RefreshRate.Numerator) / mode.RefreshRate.Denominator;
        }
      }
    }
  }
  if (output) output->Release();
  if (adapter) adapter->Release();
  if (factory) factory->Release();
  return hz;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 610;
  if (frames < SettlingFrames + 2) {
    std::fprintf(stderr, "usage: %s [FRAMES >= %d]\n", argv[0], SettlingFrames + 2);
    return 2;
  }
  const double reportedHz = ReportedRefreshHz();
  const double refreshHz = reportedHz > 0.0 ? reportedHz : UnreportedHz;

  // The failed map's trace and its box go to the seams, not the screen.
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureDebugOutput();
  platformtest::RecordCalls();
  // Two maps a frame: the first map of the frame after the last one fails.
  platformtest::FailCall(Map, E_FAIL, 2 * frames + 1);
  ApplicationClass application;
  if (!application.Initialize()) {
    std::fprintf(stderr, "pacingbench: the viewer did not start\n");
    application.Shutdown();
    return 1;
  }
  const long presentsBefore = platformtest::PresentCount();
  const Clock::time_point begin = Clock::now();
  application.Run();
  const Clock::time_point end = Clock::now();
  const long presents = platformtest::PresentCount() - presentsBefore;
  const CallTimeline timeline(begin, end);
  application.Shutdown();
  if (presents != frames) {
    std::fprintf(stderr, "pacingbench: %ld frames presented, %d expected\n", presents, frames);
    return 1;
  }

  // Frame k begins its drawing at its first map, the (2k - 1)th; starts[k]
  // is that moment, and starts[frames + 1] the failed frame's.
  std::vector<Clock::time_point> starts(1);
  for (int k = 1; k <= frames + 1; ++k) {
    starts.push_back(timeline.NthCall(Map, 2 * k - 1));
  }
  const double spanMs = Milliseconds(starts.back() - starts[SettlingFrames]);
  const int intervals = frames + 1 - SettlingFrames;
  const double fps = intervals / (spanMs / 1000.0);
  const double periodMs = 1000.0 / refreshHz;
  double longest = 0.0;
  int late = 0;
  for (int k = SettlingFrames + 1; k <= frames + 1; ++k) {
    const double interval = Milliseconds(starts[k] - starts[k - 1]);
    longest = interval > longest ? interval : longest;
    late += interval > 1.5 * periodMs ? 1 : 0;
  }
  const double offPercent = std::fabs(fps - refreshHz) / refreshHz * 100.0;

  std::printf("pacing with vertical sync, %d frames on this display:\n", frames);
  if (reportedHz > 0.0) {
    std::printf("  the output reports %.2f Hz\n", reportedHz);
  } else {
    std::printf("  the output reports no refresh rate; the layer paces at %.0f Hz\n", refreshHz);
  }
  std::printf(
      "  %.2f frames per second over %.2f s; longest interval %.2f ms (period %.2f), "
      "%d intervals longer than 1.5 periods\n",
      fps, spanMs / 1000.0, longest, periodMs, late);
  std::printf(
      "pacing: %.2f frames per second, refresh %.2f Hz, off by %.2f %% (target within "
      "%.0f %%)\n",
      fps, refreshHz, offPercent, TargetPercent);
  return 0;
}
