// The field program end to end in its own window: what its frames show
// (read back from the back buffer before each is presented), the camera
// turned by a mouse drag, the swap chain resized after SetWindowPos, and
// each frame's GPU time from its timestamps. The mouse messages are posted
// to the window as the system posts them, so the same test runs on Linux,
// under Wine's own d3d11 and under DXVK.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "comref.h"
#include "fieldprogram.h"
#include "hresult.h"
#include "pixelcheck.h"

namespace {

constexpr int StartWidth = 640;
constexpr int StartHeight = 480;

Color ToColor(FieldProgram::Color c) {
  return Color{c.r, c.g, c.b, 1};
}

bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

class FieldProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* error = nullptr;
    ASSERT_TRUE(program.Start(StartWidth, StartHeight, &error)) << error;
  }
  void TearDown() override { program.Stop(); }

  // One frame drawn and read back before it is presented.
  Image Frame(CallSite site = CallSite::Here()) {
    program.Pump();
    program.Draw();
    ComRef<ID3D11Texture2D> backBuffer;
    EXPECT_TRUE(Succeeded(program.SwapChain()->GetBuffer(
        0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.Put()))));
    Image image = backBuffer
                      ? ReadColors(program.Device(), program.Context(), backBuffer.Get(), site)
                      : Image{};
    backBuffer.Reset();
    EXPECT_TRUE(Succeeded(program.Present()));
    return image;
  }

  // Every object's centre shows its colour, or the overlay's where an
  // overlay covers it; the overlays' rects show their colours up to their
  // edges and not a pixel beyond; a point between objects shows the
  // background.
  void CheckPicture(const Image& image, CallSite site = CallSite::Here()) {
    ASSERT_EQ(program.Width(), image.width);
    ASSERT_EQ(program.Height(), image.height);
    int visible = 0;
    for (int i = 0; i < FieldProgram::Instances; ++i) {
      const POINT centre = program.Project(i);
      if (centre.x < 0 || centre.y < 0 || centre.x >= static_cast<LONG>(image.width) ||
          centre.y >= static_cast<LONG>(image.height)) {
        continue;
      }
      ++visible;
      Color expected = ToColor(FieldProgram::InstanceColor(i));
      for (int k = 0; k < FieldProgram::Overlays; ++k) {
        if (Inside(program.OverlayRect(k), centre)) {
          expected = ToColor(FieldProgram::OverlayColor(k));
        }
      }
      SCOPED_TRACE(testing::Message() << "object " << i << " at " << centre.x << ", " << centre.y);
      CheckRect(site.file, site.line, image,
                PixelRect{static_cast<UINT>(centre.x), static_cast<UINT>(centre.y),
                          static_cast<UINT>(centre.x) + 1, static_cast<UINT>(centre.y) + 1},
                expected);
    }
    EXPECT_GT(visible, FieldProgram::Instances / 2);
    for (int k = 0; k < FieldProgram::Overlays; ++k) {
      SCOPED_TRACE(testing::Message() << "overlay " << k);
      const RECT r = program.OverlayRect(k);
      CheckRect(site.file, site.line, image,
                PixelRect{static_cast<UINT>(r.left), static_cast<UINT>(r.top),
                          static_cast<UINT>(r.right), static_cast<UINT>(r.bottom)},
                ToColor(FieldProgram::OverlayColor(k)));
      // The rows and columns just outside hold no overlay colour.
      const Rgba8 overlay = {static_cast<std::uint8_t>(FieldProgram::OverlayColor(k).r * 255),
                             static_cast<std::uint8_t>(FieldProgram::OverlayColor(k).g * 255),
                             static_cast<std::uint8_t>(FieldProgram::OverlayColor(k).b * 255), 255};
      auto differs = [&](LONG x, LONG y) {
        const Rgba8 p = image.At(static_cast<UINT>(x), static_cast<UINT>(y));
        return p.r != overlay.r || p.g != overlay.g || p.b != overlay.b;
      };
      for (LONG x = r.left; x < r.right; ++x) {
        EXPECT_TRUE(differs(x, r.top - 1)) << "above, at x " << x;
        EXPECT_TRUE(differs(x, r.bottom)) << "below, at x " << x;
      }
      for (LONG y = r.top; y < r.bottom; ++y) {
        EXPECT_TRUE(differs(r.left - 1, y)) << "left, at y " << y;
        EXPECT_TRUE(differs(r.right, y)) << "right, at y " << y;
      }
    }
    const POINT between = program.ProjectPoint(1.5f, 1.25f, 12.0f);
    CheckRect(site.file, site.line, image,
              PixelRect{static_cast<UINT>(between.x), static_cast<UINT>(between.y),
                        static_cast<UINT>(between.x) + 1, static_cast<UINT>(between.y) + 1},
              ToColor(FieldProgram::Background));
  }

  // A drag with the left button from (x, y) by dx, as the system posts it.
  void Drag(int x, int y, int dx) {
    HWND window = program.Window();
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    program.Pump();
    EXPECT_EQ(window, GetCapture());
    // In two moves, the second past the window's edge: the capture keeps
    // the messages coming.
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y));
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    // A move without the button turns nothing.
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    program.Pump();
    EXPECT_EQ(nullptr, GetCapture());
  }

  FieldProgram program;
};

TEST_F(FieldProgramTest, TheFirstFrameShowsTheFieldAndTheOverlaysInTheirRects) {
  EXPECT_EQ(static_cast<UINT>(StartWidth), program.Width());
  EXPECT_EQ(static_cast<UINT>(StartHeight), program.Height());
  // Straight ahead, the middle object is at the middle of the window.
  const POINT middle = program.Project(FieldProgram::Instances / 2);
  EXPECT_EQ(StartWidth / 2, middle.x);
  EXPECT_EQ(StartHeight / 2, middle.y);
  Image image = Frame();
  ASSERT_FALSE(image.pixels.empty());
  CheckPicture(image);
}

TEST_F(FieldProgramTest, DraggingTheMouseTurnsTheCamera) {
  ASSERT_FALSE(Frame().pixels.empty());
  const POINT before = program.Project(FieldProgram::Instances / 2);
  Drag(100, 200, 80);
  EXPECT_FLOAT_EQ(80 * FieldProgram::RadiansPerPixel, program.Yaw());
  // Turned right, the field moves left.
  const POINT after = program.Project(FieldProgram::Instances / 2);
  EXPECT_LT(after.x, before.x - 40);
  EXPECT_EQ(before.y, after.y);
  Image image = Frame();
  ASSERT_FALSE(image.pixels.empty());
  CheckPicture(image);
  // And back.
  Drag(300, 200, -80);
  EXPECT_NEAR(0.0f, program.Yaw(), 1e-6f);
  image = Frame();
  ASSERT_FALSE(image.pixels.empty());
  CheckPicture(image);
}

TEST_F(FieldProgramTest, SetWindowPosResizesTheSwapChainsBuffers) {
  ASSERT_FALSE(Frame().pixels.empty());
  struct Size {
    int width, height;
  };
  for (Size size : {Size{480, 270}, Size{320, 400}, Size{StartWidth, StartHeight}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const int before = program.Resizes();
    ASSERT_TRUE(SetWindowPos(program.Window(), nullptr, 0, 0, size.width, size.height,
                             SWP_NOMOVE | SWP_NOZORDER));
    program.Pump();
    RECT client = {};
    GetClientRect(program.Window(), &client);
    EXPECT_EQ(size.width, client.right);
    EXPECT_EQ(size.height, client.bottom);
    EXPECT_EQ(before + 1, program.Resizes());
    EXPECT_EQ(S_OK, program.ResizeResult());
    DXGI_SWAP_CHAIN_DESC desc = {};
    ASSERT_EQ(S_OK, program.SwapChain()->GetDesc(&desc));
    EXPECT_EQ(static_cast<UINT>(size.width), desc.BufferDesc.Width);
    EXPECT_EQ(static_cast<UINT>(size.height), desc.BufferDesc.Height);
    Image image = Frame();
    ASSERT_FALSE(image.pixels.empty());
    CheckPicture(image);
  }
}

#ifndef _WIN32
// The same drag made on the private screen with xdotool: the platform
// turns X's pointer events into the messages the program handles. (The
// window is at the screen's origin, so screen and client coordinates are
// one.)
TEST_F(FieldProgramTest, ADragOnTheScreenTurnsTheCamera) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  ASSERT_FALSE(Frame().pixels.empty());
  ASSERT_EQ(0, std::system("xdotool mousemove --sync 100 200 mousedown 1 mousemove --sync 140 200 "
                           "mousemove --sync 180 200 mouseup 1"));
  const float turned = 80 * FieldProgram::RadiansPerPixel;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end &&
         (program.Yaw() != turned || GetCapture() != nullptr)) {
    program.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FLOAT_EQ(turned, program.Yaw());
  EXPECT_EQ(nullptr, GetCapture());
  Image image = Frame();
  ASSERT_FALSE(image.pixels.empty());
  CheckPicture(image);
}
#endif

// Each frame's two timestamps lie in one undisjoint span and give a GPU
// time; the figures are printed for the notes.
TEST_F(FieldProgramTest, TimestampsTimeEachFrame) {
  std::vector<double> times;
  for (int frame = 0; frame < 30; ++frame) {
    program.Pump();
    program.Draw();
    ASSERT_TRUE(Succeeded(program.Present()));
    if (program.FrameMilliseconds() >= 0) times.push_back(program.FrameMilliseconds());
  }
  EXPECT_GT(program.TimestampFrequency(), 0u);
  // A span now and then may be disjoint; most are not.
  ASSERT_GE(times.size(), 25u);
  std::sort(times.begin(), times.end());
  for (double t : times) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1000.0);
  }
  const double median = times[times.size() / 2];
  std::printf("field frame GPU time: median %.3f ms, min %.3f, max %.3f (%zu frames, %llu Hz)\n",
              median, times.front(), times.back(), times.size(),
              static_cast<unsigned long long>(program.TimestampFrequency()));
  RecordProperty("frame_gpu_ms_median", std::to_string(median));
}

}  // namespace
