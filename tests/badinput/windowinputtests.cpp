// Window messages no real keyboard or window sends, sizes the device cannot
// take and an adapter name the locale cannot spell, through the application
// with the real scene on headless windows: each ends in the viewer's
// messages or goes by harmlessly, never in a crash, a hang or a leak.

#include <climits>
#include <string>
#include <vector>

#include <applicationclass.h>
#include <gtest/gtest.h>

#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/validationseam.h>
#include <platformtest/windowseam.h>

#include "capturedboxes.h"
#include "reliabilityreport.h"
#include "viewerdisplay.h"

namespace {

const wchar_t* const Direct3DBox = L"Error: Could not initialize Direct3D";

LPARAM SizeParam(int width, int height) {
  return static_cast<LPARAM>(MAKELONG(width, height));
}

// Takes and dispatches whatever is queued, as a message loop would.
void DispatchPending() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

platformtest::VirtualDisplay Display(const std::wstring& adapter = L"Virtual adapter") {
  platformtest::VirtualDisplay display = ViewerDisplay();
  // No refresh to wait for: the frames between the messages run at once.
  display.refreshRate = {0, 0};
  display.adapterDescription = adapter;
  return display;
}

// Headless windows on a virtual display with the window's 800 x 600 mode,
// every key up, message boxes and traces captured. Each case starts the
// application, posts its messages and runs the loop to its end.
class BadWindowInput : public ::testing::Test {
protected:
  void SetUp() override {
    platformtest::UseHeadlessWindows(1280, 1024);
    platformtest::UseVirtualDisplay(Display());
    platformtest::ClearFaults();
    platformtest::InjectKeyStates();
    liveAtStart = platformtest::LiveObjectCount();
    validationAtStart = platformtest::ValidationMessageCount();
  }

  void TearDown() override {
    // The scene's devices are debug devices: Vulkan's validation watched
    // every one of them.
    EXPECT_EQ(platformtest::ValidationMessageCount(), validationAtStart);
    platformtest::ClearFaults();
    platformtest::StopCapturingTraces();
    platformtest::RestoreWindowSeams();
    platformtest::UseRealDisplay();
    platformtest::UseDisplayWindows();
  }

  // Starts the application; its window is found by its class and title.
  bool Start() {
    platformtest::CaptureMessageBoxes();
    platformtest::CaptureTraces();
    platformtest::ClearSwapChainRecord();
    const bool started = application.Initialize();
    window = FindWindowW(L"Engine", L"Engine");
    EXPECT_NE(window, nullptr);
    return started;
  }

  // Shuts down twice, and checks that nothing is left.
  void Stop() {
    application.Shutdown();
    application.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "objects left behind";
    EXPECT_EQ(CurrentApplication, nullptr);
    // What is still queued, and the quit message that destroying the
    // window posted, must not reach the next case.
    DispatchPending();
  }

  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    ASSERT_TRUE(PostMessageW(window, message, wParam, lParam));
  }

  std::vector<std::wstring> Boxes() const { return CapturedBoxesOf(window); }

  ApplicationClass application;
  HWND window = nullptr;
  long liveAtStart = 0;
  long validationAtStart = 0;
};

// The table has 256 entries; larger codes mark no key, and in particular
// none whose code they hold in their low bits.
TEST_F(BadWindowInput, KeyCodesBeyondTheTableMarkNoKey) {
  struct Case {
    const char* what;
    WPARAM code;
    bool ends;  // Escape
  };
  const Case cases[] = {
      {"256", 256, false},
      {"Escape plus 256", 256 + VK_ESCAPE, false},
      {"65535", 0xFFFF, false},
      {"the largest 32-bit code", 0xFFFFFFFFu, false},
      {"Escape in the low 32 bits", (static_cast<WPARAM>(1) << 32) | VK_ESCAPE, false},
      // The negative case: the real Escape ends the loop at its frame.
      {"Escape itself", VK_ESCAPE, true},
  };
  static_assert(sizeof(WPARAM) == 8, "a 64-bit build");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.ends) {
      ReportCount("bad-inputs", 1);
    }
    ASSERT_TRUE(Start());
    const long presents = platformtest::PresentCount();
    Post(WM_KEYDOWN, c.code, 1);
    Post(WM_KEYUP, c.code, static_cast<LPARAM>(0xC0000001u));
    Post(WM_KEYDOWN, c.code, 1);
    Post(WM_CLOSE);

    application.Run();

    const long frames = platformtest::PresentCount() - presents;
    if (c.ends) {
      EXPECT_EQ(frames, 0);
    } else {
      // A frame after each of the three key messages at least.
      EXPECT_GE(frames, 3);
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    Stop();
  }
}

// Every size change rebuilds the scene, so a storm of them costs one
// rebuild each and no more: each makes one swap chain, each scene replaces
// the last whole, and the last size is the one that stays.
TEST_F(BadWindowInput, AStormOfSizeChangesEndsWithOneSceneOfTheLastSize) {
  const int Storm = 1000;
  ReportCount("bad-inputs", 1);
  ASSERT_TRUE(Start());
  // A first frame, so that what a scene holds once it has drawn is counted.
  Post(WM_CLOSE);
  application.Run();
  const long liveWithScene = platformtest::LiveObjectCount();
  platformtest::ClearSwapChainRecord();
  const long presents = platformtest::PresentCount();
  // Half of them sent, as Windows sends them while the user drags a border,
  // and half posted, each then taken between two frames.
  for (int i = 0; i < Storm; i++) {
    const int width = 200 + (i * 37) % 600;
    const int height = 150 + (i * 53) % 450;
    if (i < Storm / 2) {
      SendMessageW(window, WM_SIZE, SIZE_RESTORED, SizeParam(width, height));
    } else if (i < Storm - 1) {
      Post(WM_SIZE, SIZE_RESTORED, SizeParam(width, height));
    } else {
      Post(WM_SIZE, SIZE_RESTORED, SizeParam(640, 480));
    }
  }
  Post(WM_CLOSE);

  application.Run();

  const auto chains = platformtest::CreatedSwapChains();
  ASSERT_EQ(chains.size(), static_cast<size_t>(Storm));
  EXPECT_EQ(chains.back().BufferDesc.Width, 640u);
  EXPECT_EQ(chains.back().BufferDesc.Height, 480u);
  // The loop took the posted half one per pass, with a frame after each,
  // and one more after the close.
  EXPECT_EQ(platformtest::PresentCount() - presents, Storm / 2 + 1);
  platformtest::PresentedFrame frame;
  ASSERT_TRUE(platformtest::LastPresentedFrame(window, &frame));
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 480u);
  // One scene's objects, as after the start: none kept from the others.
  EXPECT_EQ(platformtest::LiveObjectCount(), liveWithScene);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  Stop();
}

// Minimised, the window has no area: the scene it has stays, and frames go
// on; the restored size rebuilds it.
TEST_F(BadWindowInput, AMinimisedWindowKeepsItsSceneUntilItIsRestored) {
  ReportCount("bad-inputs", 1);
  ASSERT_TRUE(Start());
  const long presents = platformtest::PresentCount();
  Post(WM_SIZE, SIZE_MINIMIZED, SizeParam(0, 0));
  Post(WM_USER);
  Post(WM_USER);
  Post(WM_SIZE, SIZE_RESTORED, SizeParam(640, 480));
  Post(WM_CLOSE);

  application.Run();

  const auto chains = platformtest::CreatedSwapChains();
  // The start's, and the restored size's.
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains.back().BufferDesc.Width, 640u);
  EXPECT_EQ(chains.back().BufferDesc.Height, 480u);
  // A frame after each message, the close's included.
  EXPECT_EQ(platformtest::PresentCount() - presents, 5);
  EXPECT_TRUE(Boxes().empty());
  Stop();
}

// Direct3D 11 makes no texture wider or higher than 16384: a size beyond
// that fails the rebuild with the trace and the scene's message, no frame
// runs on what is left, and the next sane size brings the scene back.
TEST_F(BadWindowInput, SizesBeyondTheDeviceFailClearlyThenRecover) {
  struct Case {
    int width, height;
    bool fits;
  };
  const Case cases[] = {
      {20000, 20000, false},
      {16385, 600, false},
      {600, 16385, false},
      // The largest width there is, and a row of it costs little.
      {16384, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ReportCount("bad-inputs", 1);
    ASSERT_TRUE(Start());
    const long presents = platformtest::PresentCount();
    Post(WM_SIZE, SIZE_RESTORED, SizeParam(c.width, c.height));
    if (c.fits) {
      Post(WM_CLOSE);
    }
    // With the scene down, the loop waits for the next message: the size
    // that should bring it back.
    HWND target = window;
    platformtest::OnWaitMessage([target] {
      if (platformtest::WaitMessageCalls() == 1) {
        PostMessageW(target, WM_SIZE, SIZE_RESTORED, SizeParam(640, 480));
        PostMessageW(target, WM_CLOSE, 0, 0);
      } else {
        ADD_FAILURE() << "still waiting after a sane size";
        PostQuitMessage(0);
      }
    });

    application.Run();

    const auto chains = platformtest::CreatedSwapChains();
    const auto traces = platformtest::CapturedTraces();
    if (c.fits) {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_TRUE(traces.empty());
      ASSERT_EQ(chains.size(), 2u);
      EXPECT_EQ(chains.back().BufferDesc.Width, static_cast<UINT>(c.width));
      // After the size's pass and the close's.
      EXPECT_EQ(platformtest::PresentCount() - presents, 2);
      EXPECT_EQ(platformtest::WaitMessageCalls(), 0);
    } else {
      EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"trace", Direct3DBox}));
      ASSERT_EQ(traces.size(), 1u);
      EXPECT_TRUE(FAILED(traces[0].result));
      // The start's, the refused one, and the recovery's.
      ASSERT_EQ(chains.size(), 3u);
      EXPECT_EQ(chains[1].BufferDesc.Width, static_cast<UINT>(c.width));
      EXPECT_EQ(chains[1].BufferDesc.Height, static_cast<UINT>(c.height));
      EXPECT_EQ(chains.back().BufferDesc.Width, 640u);
      EXPECT_EQ(chains.back().BufferDesc.Height, 480u);
      // Only the recovered scene's: after its size's pass and the close's.
      EXPECT_EQ(platformtest::PresentCount() - presents, 2);
      EXPECT_EQ(platformtest::WaitMessageCalls(), 1);
    }
    platformtest::RestoreWindowSeams();
    platformtest::InjectKeyStates();
    Stop();
  }
}

// An adapter whose name the C run time's locale (the "C" locale: the
// viewer sets none) cannot convert fails the Direct3D object without a
// trace, at the start and at a rebuild; the scene's message says so.
TEST_F(BadWindowInput, AnAdapterNameTheLocaleCannotSpellFailsDirect3DWithoutATrace) {
  const std::wstring Unspellable = L"Virtual adapter \u4E2D";
  ReportCount("bad-inputs", 2);

  platformtest::UseVirtualDisplay(Display(Unspellable));
  const long presents = platformtest::PresentCount();
  EXPECT_FALSE(Start());
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Direct3DBox});
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_EQ(platformtest::PresentCount(), presents);
  Stop();

  // At a rebuild: no frame until the adapter can be named again.
  platformtest::UseVirtualDisplay(Display());
  ASSERT_TRUE(Start());
  platformtest::UseVirtualDisplay(Display(Unspellable));
  Post(WM_SIZE, SIZE_RESTORED, SizeParam(640, 480));
  HWND target = window;
  platformtest::OnWaitMessage([target] {
    if (platformtest::WaitMessageCalls() == 1) {
      platformtest::UseVirtualDisplay(Display());
      PostMessageW(target, WM_SIZE, SIZE_RESTORED, SizeParam(700, 500));
      PostMessageW(target, WM_CLOSE, 0, 0);
    } else {
      ADD_FAILURE() << "still waiting after the adapter came back";
      PostQuitMessage(0);
    }
  });
  const long beforeRun = platformtest::PresentCount();

  application.Run();

  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Direct3DBox});
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_EQ(platformtest::WaitMessageCalls(), 1);
  EXPECT_EQ(platformtest::PresentCount() - beforeRun, 2);
  const auto chains = platformtest::CreatedSwapChains();
  ASSERT_FALSE(chains.empty());
  EXPECT_EQ(chains.back().BufferDesc.Width, 700u);
  platformtest::RestoreWindowSeams();
  platformtest::InjectKeyStates();
  Stop();
}

}  // namespace
