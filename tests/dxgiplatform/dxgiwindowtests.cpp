// Swap chains presenting to real windows on the X display the tests run
// under: the colour reaches the screen, scaled over the whole client area,
// and resizes, minimising and a window destroyed first cause no error.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <d3d11.h>
#include <dxgi.h>
#include <gtest/gtest.h>
#include <platformtest/faultseam.h>
#include <platformtest/keyboardseam.h>
#include <platformtest/validationseam.h>

// After GoogleTest, whose names Xlib's macros (None) would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "dxgitestsupport.h"

namespace {

// Clears a swap chain's back buffer to a known colour, presents it, then reads the pixels back
// from the X root window, so a check covers what is on the screen and not just what the API
// returned. The fixture builds one window with a device and swap chain, and finds the same window
// on the X side by its title. Tests then go through ClearAndPresent, Resize and Shows, and
// messages are pumped after each step so the window can react. A last test, outside the fixture,
// compares the adapter's outputs and display modes with the X screen's size.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The X window whose name is title, searched below parent.
Window FindNamed(Display* display, Window parent, const char* title) {
  // Depth-first: parent's own name is tested before its children, and the first match ends the
  // search. Zero means no window in the tree has the title.
  char* name = nullptr;
  if (XFetchName(display, parent, &name) && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return parent;
  }
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count)) {
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      found = FindNamed(display, children[i], title);
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

// Must stay equal to the wide title passed to CreateWindowExW, since FindNamed matches the whole
// string.
const char* const Title = "DXGI window test";

// GoogleTest runs TearDown even when SetUp skips or a fatal assertion stops it halfway, so the
// members start null and TearDown copes with any of them still unset.
class DxgiWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    x = XOpenDisplay(nullptr);
    if (x == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"DxgiWindowTest";
    RegisterClassExW(&wc);
    // In the screen's far corner, away from other tests' windows.
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    // A popup has no frame, so the client area is the full 160 by 120. The offsets of 180 and 140
    // leave a 20 pixel margin to the right and below.
    window = CreateWindowExW(0, L"DxgiWindowTest", L"DXGI window test", WS_POPUP, screenWidth - 180,
                             screenHeight - 140, 160, 120, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOW);
    PumpMessages();
    native = FindNamed(x, DefaultRootWindow(x), Title);
    ASSERT_NE(0u, native);
    // ScreenPixel reads the root window, so anything lying on top of this window would be read in
    // its place.
    XRaiseWindow(x, native);
    XSync(x, False);

    ASSERT_EQ(S_OK, CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    ASSERT_EQ(S_OK, factory->EnumAdapters(0, &adapter));
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    // An explicit adapter requires the UNKNOWN driver type; D3D11CreateDevice rejects other types
    // with it. The debug flag feeds the validation count checked in TearDown.
    ASSERT_EQ(S_OK, D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                      D3D11_CREATE_DEVICE_DEBUG, &level, 1, D3D11_SDK_VERSION,
                                      &device, nullptr, &context));
    DXGI_SWAP_CHAIN_DESC desc = {};
    // Deliberately smaller than the window: 64 by 48 must be stretched 2.5 times each way to fill
    // 160 by 120.
    desc.BufferDesc.Width = 64;
    desc.BufferDesc.Height = 48;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    ASSERT_EQ(S_OK, factory->CreateSwapChain(device, &desc, &swapChain));
    ID3D11Texture2D* buffer = nullptr;
    ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                         reinterpret_cast<void**>(&buffer)));
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(buffer, nullptr, &view));
    // The view keeps its own reference to the texture, so this one can go at once.
    Drop(buffer);
  }

  void TearDown() override {
    Drop(view);
    Drop(context);
    Drop(device);
    Drop(swapChain);
    Drop(adapter);
    Drop(factory);
    // The window may already be gone, or never have been created.
    if (window != nullptr && IsWindow(window)) {
      DestroyWindow(window);
    }
    if (x != nullptr) {
      XCloseDisplay(x);
      // Counted only after every Drop above, as anything still held would show up here. A run
      // skipped for want of a display leaves x null and checks nothing.
      EXPECT_EQ(0, platformtest::LiveObjectCount());
      // The device is a debug one: presenting gave validation nothing to say.
      EXPECT_EQ(0, platformtest::ValidationMessageCount());
    }
  }

  HRESULT ClearAndPresent(std::uint32_t rgb) {
    // Splits 0xRRGGBB into channels from 0 to 1: 0x336699 gives 51, 102 and 153 over 255, which is
    // 0.2, 0.4 and 0.6.
    const float color[4] = {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f,
                            (rgb & 0xff) / 255.0f, 1.0f};
    context->ClearRenderTargetView(view, color);
    const HRESULT hr = swapChain->Present(0, 0);
    PumpMessages();
    return hr;
  }

  // The screen's pixel at a point of the client area, as 0xRRGGBB.
  std::uint32_t ScreenPixel(int clientX, int clientY) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(x, native, DefaultRootWindow(x), clientX, clientY, &rootX, &rootY,
                          &child);
    XImage* image = XGetImage(x, DefaultRootWindow(x), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    // Pixels are masked to 24 bits below, so this value can't equal one and a failed read never
    // passes for a colour.
    if (image == nullptr) return 0xdeadbeef;
    const std::uint32_t pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return pixel;
  }

  // Whether the client's centre and a point near its far corner show rgb
  // within a second (the window system may show the frame a little later).
  bool Shows(std::uint32_t rgb, int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
      XSync(x, False);
      // For 160 by 120 the points are (80, 60) and (157, 117), both outside an unscaled 64 by 48
      // image.
      if (ScreenPixel(width / 2, height / 2) == rgb && ScreenPixel(width - 3, height - 3) == rgb) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  void Resize(int width, int height) {
    // Resizes from the X side, so the Win32 window learns of it through the window system. The
    // back buffer keeps its 64 by 48 size.
    XResizeWindow(x, native, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x, False);
    PumpMessages();
  }

  Display* x = nullptr;
  HWND window = nullptr;
  Window native = 0;
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGISwapChain* swapChain = nullptr;
  ID3D11RenderTargetView* view = nullptr;
};

// A back buffer of the client's size is copied, not scaled, into the
// window; the view the swap chain makes for that copy is its own, so that
// ResizeBuffers still goes ahead once the program lets go of its view.
TEST_F(DxgiWindowTest, ResizesBuffersAfterPresentingThemUnscaled) {
  auto remake = [&](UINT width, UINT height) {
    Drop(view);
    ASSERT_EQ(S_OK, swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0));
    ID3D11Texture2D* buffer = nullptr;
    ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                         reinterpret_cast<void**>(&buffer)));
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(buffer, nullptr, &view));
    Drop(buffer);
  };
  ASSERT_NO_FATAL_FAILURE(remake(160, 120));
  ASSERT_EQ(S_OK, ClearAndPresent(0x336699));
  EXPECT_TRUE(Shows(0x336699, 160, 120));
  context->OMSetRenderTargets(0, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(remake(160, 120));
  ASSERT_EQ(S_OK, ClearAndPresent(0xcc3300));
  EXPECT_TRUE(Shows(0xcc3300, 160, 120));
}

TEST_F(DxgiWindowTest, ShowsTheBackBufferScaledOverTheClientArea) {
  const std::uint32_t first = 0x336699, second = 0xcc3300;
  ASSERT_EQ(S_OK, ClearAndPresent(first));
  // The back buffer is 64 × 48: its far corner lands near 160 × 120 only
  // when it is scaled.
  EXPECT_TRUE(Shows(first, 160, 120));
  // Takes the full second, since Shows returns false only at its deadline.
  EXPECT_FALSE(Shows(second, 160, 120)) << "not shown before it is presented";
  ASSERT_EQ(S_OK, ClearAndPresent(second));
  EXPECT_TRUE(Shows(second, 160, 120));
}

TEST_F(DxgiWindowTest, FollowsTheWindowThroughResizesAndMinimising) {
  ASSERT_EQ(S_OK, ClearAndPresent(0x10a040));
  EXPECT_TRUE(Shows(0x10a040, 160, 120));

  // Smaller, larger, then exactly the back buffer's size. The last one is still in force after the
  // restore below.
  const struct {
    int width, height;
    std::uint32_t rgb;
  } sizes[] = {{100, 80, 0x2040f0}, {150, 110, 0xf0f000}, {64, 48, 0x808080}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    Resize(size.width, size.height);
    // Twice: the first may meet the old size, the second the new one.
    ASSERT_EQ(S_OK, ClearAndPresent(size.rgb));
    ASSERT_EQ(S_OK, ClearAndPresent(size.rgb));
    EXPECT_TRUE(Shows(size.rgb, size.width, size.height));
  }

  ShowWindow(window, SW_MINIMIZE);
  PumpMessages();
  const HRESULT hidden = ClearAndPresent(0x00ff00);
  EXPECT_TRUE(hidden == S_OK || hidden == DXGI_STATUS_OCCLUDED) << std::hex << hidden;
  ShowWindow(window, SW_RESTORE);
  PumpMessages();
  ASSERT_EQ(S_OK, ClearAndPresent(0xff00ff));
  EXPECT_TRUE(Shows(0xff00ff, 64, 48));
}

// Sizes past what the surface allows are clamped to it, and a window that
// changes size all the while (another client resizing it, as a window
// manager's drag does) gets swapchains of the size it has when they are
// made: every present succeeds and validation says nothing (see TearDown).
TEST_F(DxgiWindowTest, PresentsCleanlyThroughSizesPastTheSurfaceAndAStormOfResizes) {
  ASSERT_TRUE(platformtest::ValidationAvailable()) << "no validation layer to judge by";
  const struct { int width, height; } extremes[] = {{32767, 16}, {16, 32767}, {1, 1}, {160, 120}};
  for (const auto& size : extremes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Resize(size.width, size.height);
    // Too large for any image: nothing to show in, which is no failure.
    for (int i = 0; i < 2; i++) {
      const HRESULT hr = ClearAndPresent(0x2040f0);
      EXPECT_TRUE(hr == S_OK || hr == DXGI_STATUS_OCCLUDED) << std::hex << hr;
    }
  }

  std::atomic<bool> stop{false};
  std::thread storm([&] {
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) {
      return;
    }
    for (unsigned step = 0; !stop; step++) {
      XResizeWindow(other, native, 40 + (step * 37) % 300, 30 + (step * 53) % 200);
      XFlush(other);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    XCloseDisplay(other);
  });
  int failures = 0;
  for (int frame = 0; frame < 300; frame++) {
    failures += FAILED(ClearAndPresent(0x10a040)) ? 1 : 0;
  }
  stop = true;
  storm.join();
  EXPECT_EQ(0, failures);
  EXPECT_EQ(0, platformtest::ValidationMessageCount());
}

TEST_F(DxgiWindowTest, AWindowDestroyedFirstLeavesNothingToShowIn) {
  ASSERT_EQ(S_OK, ClearAndPresent(0x336699));
  DestroyWindow(window);
  // Stops TearDown from destroying it again.
  window = nullptr;
  // DXGI_STATUS_OCCLUDED is a success code, so the present reports a hidden window and not an
  // error.
  EXPECT_EQ(DXGI_STATUS_OCCLUDED, ClearAndPresent(0x336699));
  Drop(view);
  Drop(swapChain);
}

// A frame reads the keyboard once for all the keys it asks about, whether
// the program pumps messages before it or only presents.
TEST_F(DxgiWindowTest, AFrameReadsTheKeyboardOnceForAllItsKeys) {
  const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  for (bool pumping : {true, false}) {
    SCOPED_TRACE(pumping ? "pumping" : "presenting only");
    ASSERT_EQ(S_OK, ClearAndPresent(0x336699));
    const int before = platformtest::KeyboardReads();
    const int frames = 4;
    for (int frame = 0; frame < frames; frame++) {
      if (pumping) {
        PumpMessages();
      }
      for (int pass = 0; pass < 2; pass++) {
        for (int key : {'W', 'S', 'A', 'D', 'Q', 'E', 'Z', 'X', 'C', 'R'}) {
          GetAsyncKeyState(key);
        }
      }
      context->ClearRenderTargetView(view, color);
      ASSERT_EQ(S_OK, swapChain->Present(0, 0));
    }
    EXPECT_EQ(platformtest::KeyboardReads() - before, frames);
  }
}

TEST(DxgiDisplayTest, TheXScreenIsOutputZeroWithItsModesInAscendingOrder) {
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) {
    GTEST_SKIP() << "no X display";
  }
  const UINT screenWidth = static_cast<UINT>(DisplayWidth(x, DefaultScreen(x)));
  const UINT screenHeight = static_cast<UINT>(DisplayHeight(x, DefaultScreen(x)));
  XCloseDisplay(x);

  IDXGIFactory* factory = nullptr;
  ASSERT_EQ(S_OK, CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
  IDXGIAdapter* adapter = nullptr;
  ASSERT_EQ(S_OK, factory->EnumAdapters(0, &adapter));
  IDXGIOutput* output = nullptr;
  ASSERT_EQ(S_OK, adapter->EnumOutputs(0, &output));
  DXGI_OUTPUT_DESC desc = {};
  ASSERT_EQ(S_OK, output->GetDesc(&desc));
  EXPECT_EQ(screenWidth, UINT(desc.DesktopCoordinates.right - desc.DesktopCoordinates.left));
  EXPECT_EQ(screenHeight, UINT(desc.DesktopCoordinates.bottom - desc.DesktopCoordinates.top));

  UINT count = 0;
  // With a null array the call only reports the count, which sizes the vector for the second call.
  ASSERT_EQ(S_OK, output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED,
                                             &count, nullptr));
  ASSERT_GE(count, 1u);
  std::vector<DXGI_MODE_DESC> modes(count);
  ASSERT_EQ(S_OK, output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED,
                                             &count, modes.data()));
  bool screenListed = false;
  for (UINT i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, modes[i].Format);
    EXPECT_NE(0u, modes[i].RefreshRate.Denominator);
    screenListed |= modes[i].Width == screenWidth && modes[i].Height == screenHeight;
    if (i > 0) {
      const DXGI_MODE_DESC& a = modes[i - 1];
      const DXGI_MODE_DESC& b = modes[i];
      // Cross-multiplying compares the rates without rounding: 60000/1001 against 60/1 becomes
      // 60000 against 60060. The 1ull widens the product to 64 bits.
      const unsigned long long aRate = 1ull * a.RefreshRate.Numerator * b.RefreshRate.Denominator;
      const unsigned long long bRate = 1ull * b.RefreshRate.Numerator * a.RefreshRate.Denominator;
      // Strictly ascending by width, height, then rate, so a duplicate mode fails too.
      EXPECT_TRUE(a.Width < b.Width || (a.Width == b.Width && a.Height < b.Height) ||
                  (a.Width == b.Width && a.Height == b.Height && aRate < bRate))
          << a.Width << "x" << a.Height << " before " << b.Width << "x" << b.Height;
    }
  }
  EXPECT_TRUE(screenListed);

  IDXGIOutput* past = nullptr;
  UINT outputs = 1;
  // Output 0 was checked above; this steps to the first index with no output, giving up at 16.
  while (adapter->EnumOutputs(outputs, &past) == S_OK && outputs < 16) {
    Drop(past);
    ++outputs;
  }
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, adapter->EnumOutputs(outputs, &past));
  EXPECT_EQ(nullptr, past);
  Drop(output);
  Drop(adapter);
  Drop(factory);
  EXPECT_EQ(0, platformtest::LiveObjectCount());
}

}  // namespace
