// The application shell with the real scene, headless: how a frame whose
// draw fails ends the loop.

#include <string>
#include <vector>

#include <applicationclass.h>
#include <gtest/gtest.h>

#include <platformtest/deviceseam.h>
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "viewerdisplay.h"

namespace {

const char* const Map = "ID3D11DeviceContext::Map";

int CountOf(const std::vector<std::string>& calls, const char* operation) {
  int count = 0;
  for (const std::string& call : calls) {
    count += call == operation ? 1 : 0;
  }
  return count;
}

// Takes and dispatches whatever is queued, as a message loop would.
void DispatchPending() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Headless windows on a virtual display with the window's 800 x 600 mode,
// every key up, message boxes captured. The working directory holds the
// viewer's shader sources.
class ApplicationWithScene : public ::testing::Test {
protected:
  void SetUp() override {
    UseHeadlessViewerDisplay();
    platformtest::ClearFaults();
    platformtest::CaptureMessageBoxes();
    platformtest::CaptureTraces();
    platformtest::InjectKeyStates();
    liveAtStart = platformtest::LiveObjectCount();
  }

  void TearDown() override {
    platformtest::ClearFaults();
    platformtest::StopCapturingTraces();
    platformtest::RestoreWindowSeams();
    platformtest::UseRealDisplay();
    platformtest::UseDisplayWindows();
  }

  long liveAtStart = 0;
};

TEST_F(ApplicationWithScene, AFailedMapEndsTheLoopWithoutPresentingThatFrame) {
  struct Case {
    int frame;  // whose draw fails
    int map;    // 1: the matrices' map, 2: the light and material's
  };
  const Case cases[] = {{1, 1}, {1, 2}, {3, 1}, {3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", map " << c.map);
    ApplicationClass application;
    ASSERT_TRUE(application.Initialize());
    const long presents = platformtest::PresentCount();
    const long draws = platformtest::DrawIndexedCalls();
    platformtest::RecordCalls();
    // Every frame maps twice. A second fault further on ends a loop that
    // missed the first, with too many presents.
    platformtest::FailCall(Map, E_OUTOFMEMORY, 2 * (c.frame - 1) + c.map);
    platformtest::FailCall(Map, E_OUTOFMEMORY, 2 * c.frame + 20);

    application.Run();

    // The loop ran until the failed map and stopped there.
    EXPECT_EQ(CountOf(platformtest::RecordedCalls(), Map), 2 * (c.frame - 1) + c.map);
    EXPECT_EQ(platformtest::PresentCount() - presents, c.frame - 1);
    EXPECT_EQ(platformtest::DrawIndexedCalls() - draws, c.frame - 1);
    EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    platformtest::ClearFaults();
    application.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    EXPECT_EQ(CurrentApplication, nullptr);
    // Destroying the window posted a quit message; it must not reach the
    // next case.
    DispatchPending();
  }
}

// A failed rebuild's trace box runs a message loop of its own, in which the
// window can be resized. That size waits for the rebuild that showed the
// box, which must finish in the scene it began in, and is built after it.
TEST_F(ApplicationWithScene, ASizeChangeWhileARebuildsBoxIsOpenIsBuiltAfterIt) {
  ApplicationClass application;
  ASSERT_TRUE(application.Initialize());
  HWND window = FindWindowW(L"Engine", L"Engine");
  ASSERT_NE(window, nullptr);
  platformtest::ClearSwapChainRecord();
  platformtest::FailCall("ID3D11Device::CreateTexture2D", E_OUTOFMEMORY);
  platformtest::OnMessageBox([window] {
    platformtest::OnMessageBox(nullptr);
    PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 500));
    PostMessageW(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    DispatchPending();
  });
  platformtest::OnWaitMessage([] {
    ADD_FAILURE() << "waiting for a size after the rebuild";
    PostQuitMessage(0);
  });
  const long presents = platformtest::PresentCount();
  PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
  DispatchPending();
  // A frame, then Escape.
  PostMessageW(window, WM_USER, 0, 0);
  PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
  application.Run();

  // The trace's box and the scene's own.
  EXPECT_EQ(platformtest::CapturedTraces().size(), 1u);
  EXPECT_EQ(platformtest::CapturedMessageBoxes().size(), 2u);
  std::vector<DXGI_SWAP_CHAIN_DESC> chains = platformtest::CreatedSwapChains();
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].BufferDesc.Width, 320u);
  EXPECT_EQ(chains[1].BufferDesc.Width, 640u);
  EXPECT_EQ(chains[1].BufferDesc.Height, 480u);
  EXPECT_EQ(platformtest::PresentCount() - presents, 1);
  platformtest::PresentedFrame frame;
  ASSERT_TRUE(platformtest::LastPresentedFrame(window, &frame));
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 480u);
  platformtest::ClearFaults();
  application.Shutdown();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
  DispatchPending();
}

}  // namespace
