#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <platformtest/keyboardseam.h>

// The layer with a real X display: what SDL and the X server give it, driven
// from outside as a user or window manager would (xdotool, x11close).
// Linux build only; skipped where there is no display.
namespace {

struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Heard> heard;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  heard.push_back({message, wParam, lParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string Output(const std::string& command) {
  std::string result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
    result += buffer;
  }
  pclose(pipe);
  while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}

class X11Window : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no xdotool";
    }
    heard.clear();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"X11WindowTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // A title of its own, to find its X window by.
    title = "X11 window test " + std::to_string(getpid());
    std::wstring wideTitle(title.begin(), title.end());
    window =
        CreateWindowExW(WS_EX_APPWINDOW, L"X11WindowTest", wideTitle.c_str(), WS_OVERLAPPEDWINDOW,
                        30, 20, 320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    xid = Output("xdotool search --name '^" + title + "$' | head -n 1");
    ASSERT_FALSE(xid.empty());
  }

  void TearDown() override {
    if (window != nullptr && IsWindow(window)) {
      DestroyWindow(window);
    }
    UnregisterClassW(L"X11WindowTest", GetModuleHandleW(nullptr));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Dispatches messages until one of the kind has been heard, for at most
  // the given time: generous, since X events arrive late on a loaded machine,
  // and it returns as soon as the message comes.
  bool PumpUntil(UINT message, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      for (const Heard& h : heard) {
        if (h.message == message) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  std::vector<Heard> HeardOf(UINT message) {
    std::vector<Heard> result;
    for (const Heard& h : heard) {
      if (h.message == message) {
        result.push_back(h);
      }
    }
    return result;
  }

  HWND window = nullptr;
  std::string title;
  std::string xid;
};

TEST_F(X11Window, HasTheSizeAndPlaceAsked) {
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  EXPECT_EQ(Output("xdotool getwindowname " + xid), title);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

// The movement keys must act without the keyboard focus: the state comes
// from the server, which xdotool's XTEST key presses change. The layer reads
// it again once the messages have been pumped.
TEST_F(X11Window, AsyncKeyStateReadsTheServersKeyboard) {
  ASSERT_EQ(std::system("xdotool keyup F9"), 0);
  Pump();
  EXPECT_EQ(GetAsyncKeyState(VK_F9) & 0x8000, 0);
  ASSERT_EQ(std::system("xdotool keydown F9"), 0);
  Pump();
  EXPECT_NE(GetAsyncKeyState(VK_F9) & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_F8) & 0x8000, 0);
  ASSERT_EQ(std::system("xdotool keyup F9"), 0);
  Pump();
  EXPECT_EQ(GetAsyncKeyState(VK_F9) & 0x8000, 0);
}

// The low bit says the key went down since the last query, as Windows
// reports it: a tap between two pumps is up but pressed, once.
TEST_F(X11Window, AKeyTappedBetweenPumpsIsUpButPressedOnce) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid).c_str()), 0);
  Pump();
  GetAsyncKeyState(VK_F9);  // forgets any earlier press
  ASSERT_EQ(std::system("xdotool keydown F9 keyup F9"), 0);
  ASSERT_TRUE(PumpUntil(WM_KEYUP));
  EXPECT_EQ(GetAsyncKeyState(VK_F9), 0x0001);
  EXPECT_EQ(GetAsyncKeyState(VK_F9), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_F8), 0);
}

TEST_F(X11Window, AHeldKeyIsDownAndPressedOnlyAtItsFirstQuery) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid).c_str()), 0);
  Pump();
  GetAsyncKeyState(VK_F9);
  ASSERT_EQ(std::system("xdotool keydown F9"), 0);
  ASSERT_TRUE(PumpUntil(WM_KEYDOWN));
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_F9)), 0x8001u);
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_F9)), 0x8000u);
  heard.clear();
  ASSERT_EQ(std::system("xdotool keyup F9"), 0);
  ASSERT_TRUE(PumpUntil(WM_KEYUP));
  EXPECT_EQ(GetAsyncKeyState(VK_F9), 0);
}

// The viewer asks about ten keys a frame: between two pumps that is one
// query of the server, whatever the keys and however often.
TEST_F(X11Window, KeysAskedBetweenPumpsCostOneReadOfTheKeyboard) {
  const int frameKeys[] = {'W', 'S', 'A', 'D', 'Q', 'E', 'Z', 'X', 'C', 'R', VK_ESCAPE};
  for (int frame = 0; frame < 3; frame++) {
    Pump();
    const int before = platformtest::KeyboardReads();
    for (int pass = 0; pass < 3; pass++) {
      for (int key : frameKeys) {
        GetAsyncKeyState(key);
      }
    }
    EXPECT_EQ(platformtest::KeyboardReads() - before, 1) << "frame " << frame;
  }
  // Nothing is read when nothing is asked.
  Pump();
  const int idle = platformtest::KeyboardReads();
  Pump();
  Pump();
  EXPECT_EQ(platformtest::KeyboardReads(), idle);
}

TEST_F(X11Window, KeysArriveAsKeyMessagesWithVirtualKeyCodes) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid).c_str()), 0);
  ASSERT_EQ(std::system("xdotool keydown w keyup w keydown Escape keyup Escape"), 0);
  ASSERT_TRUE(PumpUntil(WM_KEYUP));
  PumpUntil(WM_NULL, std::chrono::milliseconds(200));  // the rest
  std::vector<Heard> downs = HeardOf(WM_KEYDOWN);
  std::vector<Heard> ups = HeardOf(WM_KEYUP);
  ASSERT_EQ(downs.size(), 2u);
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('W'));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>('W'));
  EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);  // one key stroke
  EXPECT_EQ(HIWORD(downs[0].lParam) & KF_UP, 0);
  EXPECT_NE(HIWORD(ups[0].lParam) & KF_UP, 0);
  // TranslateMessage made characters of them.
  std::vector<Heard> characters = HeardOf(WM_CHAR);
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_EQ(characters[0].wParam, static_cast<WPARAM>('w'));
  EXPECT_EQ(characters[1].wParam, static_cast<WPARAM>(VK_ESCAPE));
}

TEST_F(X11Window, AHeldKeyRepeatsItsKeyDown) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid).c_str()), 0);
  // Longer than the server's auto-repeat delay.
  ASSERT_EQ(std::system("xdotool keydown d sleep 1.2 keyup d"), 0);
  ASSERT_TRUE(PumpUntil(WM_KEYUP));
  std::vector<Heard> downs;
  for (const Heard& h : HeardOf(WM_KEYDOWN)) {
    if (h.wParam == 'D') {
      downs.push_back(h);
    }
  }
  ASSERT_GE(downs.size(), 2u) << "no auto-repeat";
  EXPECT_EQ(HIWORD(downs[0].lParam) & KF_REPEAT, 0);
  EXPECT_NE(HIWORD(downs[1].lParam) & KF_REPEAT, 0);
  std::vector<Heard> ups = HeardOf(WM_KEYUP);
  EXPECT_EQ(ups.size(), 1u);
}

TEST_F(X11Window, ResizingSendsTheNewClientSize) {
  ASSERT_EQ(std::system(("xdotool windowsize --sync " + xid + " 400 250").c_str()), 0);
  ASSERT_TRUE(PumpUntil(WM_SIZE));
  std::vector<Heard> sizes = HeardOf(WM_SIZE);
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(LOWORD(sizes.back().lParam), 400);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 250);
  RECT rect;
  ASSERT_TRUE(GetClientRect(window, &rect));
  EXPECT_EQ(rect.right, 400);
  EXPECT_EQ(rect.bottom, 250);
}

// What a window manager does to a window when the user minimises it and
// restores it: it unmaps it and maps it again. The test does the same to the
// X window, and each step ends with the size message Windows would send.
// (Maximising needs a window manager: SDL takes the maximised state from
// one, never from the window's state property alone.)
TEST_F(X11Window, AWindowManagersMinimiseAndRestoreSendTheirSizes) {
  struct Step {
    const char* what;
    const char* command;
    WPARAM kind;
    int width, height;
  };
  const Step steps[] = {
      {"minimised", "windowunmap", SIZE_MINIMIZED, 0, 0},
      {"restored", "windowmap", SIZE_RESTORED, 320, 200},
      {"minimised again", "windowunmap", SIZE_MINIMIZED, 0, 0},
      {"restored again", "windowmap", SIZE_RESTORED, 320, 200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    heard.clear();
    ASSERT_EQ(std::system(("xdotool " + std::string(step.command) + " --sync " + xid).c_str()), 0);
    ASSERT_TRUE(PumpUntil(WM_SIZE)) << "no WM_SIZE";
    PumpUntil(WM_NULL, std::chrono::milliseconds(200));  // the rest
    std::vector<Heard> sizes = HeardOf(WM_SIZE);
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes.back().wParam, step.kind);
    EXPECT_EQ(LOWORD(sizes.back().lParam), step.width);
    EXPECT_EQ(HIWORD(sizes.back().lParam), step.height);
    RECT rect;
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, step.width);
    EXPECT_EQ(rect.bottom, step.height);
  }
}

TEST_F(X11Window, TheWindowManagersCloseRequestBecomesWmClose) {
  ASSERT_EQ(std::system((std::string(X11CLOSE) + " " + xid).c_str()), 0);
  ASSERT_TRUE(PumpUntil(WM_CLOSE));
  std::vector<UINT> order;
  for (const Heard& h : heard) {
    if (h.message == WM_SYSCOMMAND || h.message == WM_CLOSE || h.message == WM_DESTROY) {
      order.push_back(h.message);
    }
  }
  EXPECT_EQ(HeardOf(WM_SYSCOMMAND).front().wParam, static_cast<WPARAM>(SC_CLOSE));
  // The default procedure destroyed it on WM_CLOSE.
  EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
}

// Until something draws, the window shows its class's brush, as a window
// erased by Windows does.
TEST(X11WindowBackground, IsTheClassBrush) {
  if (std::getenv("DISPLAY") == nullptr || std::system("import -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no X display or no ImageMagick";
  }
  struct Case {
    int brush;
    const char* pixel;
  };
  const Case cases[] = {{BLACK_BRUSH, "srgb(0,0,0)"}, {WHITE_BRUSH, "srgb(255,255,255)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(c.brush));
    wc.lpszClassName = L"X11BackgroundTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    std::string title = "X11 background test " + std::to_string(getpid());
    std::wstring wideTitle(title.begin(), title.end());
    HWND window =
        CreateWindowExW(0, L"X11BackgroundTest", wideTitle.c_str(), WS_OVERLAPPEDWINDOW, 60, 40,
                        200, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    std::string xid = Output("xdotool search --name '^" + title + "$' | head -n 1");
    ASSERT_FALSE(xid.empty());
    for (const char* point : {"10,10", "190,110", "100,60"}) {
      EXPECT_EQ(Output("import -window " + xid + " -format '%[pixel:p{" + point + "}]' info:"),
                c.pixel)
          << "at " << point;
    }
    DestroyWindow(window);
    UnregisterClassW(L"X11BackgroundTest", GetModuleHandleW(nullptr));
  }
}

}  // namespace
