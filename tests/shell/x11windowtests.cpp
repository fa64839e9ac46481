#include <cstdlib>
#include <string>

#include <windows.h>
#include <gtest/gtest.h>

// The layer with a real X display: what SDL and the X server give it.
// Linux build only; skipped where there is no display.
namespace {

LRESULT CALLBACK QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class X11Window : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = QuietProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"X11WindowTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    window = CreateWindowExW(WS_EX_APPWINDOW, L"X11WindowTest", L"X11 window test", WS_OVERLAPPEDWINDOW, 30, 20,
                             320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }

  void TearDown() override {
    if (window != nullptr) {
      DestroyWindow(window);
    }
    UnregisterClassW(L"X11WindowTest", GetModuleHandleW(nullptr));
  }

  HWND window = nullptr;
};

TEST_F(X11Window, HasTheSizeAndPlaceAsked) {
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

// The movement keys must act without the keyboard focus: the state comes
// from the server, which xdotool's XTEST key presses change.
TEST_F(X11Window, AsyncKeyStateReadsTheServersKeyboard) {
  if (std::system("xdotool keyup F9 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no xdotool";
  }
  EXPECT_EQ(GetAsyncKeyState(VK_F9) & 0x8000, 0);
  ASSERT_EQ(std::system("xdotool keydown F9"), 0);
  EXPECT_NE(GetAsyncKeyState(VK_F9) & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_F8) & 0x8000, 0);
  ASSERT_EQ(std::system("xdotool keyup F9"), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_F9) & 0x8000, 0);
}

}  // namespace
