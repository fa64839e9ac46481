/*
 * Exercises the Win32 calls a windowed program relies on, from record layouts, constants and
 * rectangle arithmetic to window creation, message delivery, cursor, capture and display mode.
 * Tests of plain values need no fixture; the others run in WindowLayer, which registers a window
 * class whose procedure appends each call to the global list heard. A typical test creates a
 * window, drains the queue, clears heard, makes one call and then reads back what the procedure
 * was told. Draining comes before clearing, because dispatching leftovers also records them.
 */
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>
#include <windowsx.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/headlessseam.h>

#include "platformallocation.h"
#endif
#include <gtest/gtest.h>

#include "ownwindow.h"

// The window layer as the system uses it. The Windows build runs the same
// checks against Windows itself (under Wine), which holds the Linux layer
// to the behaviour they describe.
namespace {

// One call of a window procedure, with its raw arguments. A pointer carried in lParam, as
// WM_CREATE has, must not be followed later: it is good only during the call.
struct Heard {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Global because a window procedure has no access to the fixture. SetUp empties it for each test;
// within a test, old entries stay until the test clears them itself.
std::vector<Heard> heard;

// Records every message and leaves it to the default procedure (which on
// Windows also validates the window, so that WM_PAINT stops coming).
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before the default procedure runs, since that may send further messages from inside
  // this call. The list therefore shows the outer message first, for example WM_SYSCOMMAND before
  // the WM_CLOSE it causes.
  heard.push_back({window, message, wParam, lParam});
  // The default procedure answers messages of the WM_USER range with 0, so 1234 can only have come
  // from here. Tests use it to see that a result travels back through sending and dispatching.
  if (message == WM_USER + 1) {
    return 1234;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The same for classes registered by their ANSI forms, whose procedures
// get ANSI texts and leave them to the ANSI default procedure.
LRESULT CALLBACK AnsiRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  heard.push_back({window, message, wParam, lParam});
  // The same answer as the wide procedure gives, so SendMessageA and DispatchMessageA can be held
  // to the same result.
  if (message == WM_USER + 1) {
    return 1234;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returns copies in the order heard, so the result stays usable after heard is cleared or grows.
std::vector<Heard> HeardOf(UINT message) {
  std::vector<Heard> result;
  for (const Heard& h : heard) {
    if (h.message == message) {
      result.push_back(h);
    }
  }
  return result;
}

// Names the class in three places that must agree: its registration, the windows made by Create
// and the unregistering in TearDown.
const wchar_t* const ClassName = L"WindowLayerTest";

// Builds a fresh record on each call, so a test can change its copy, such as the class name or
// cbSize, without touching the class SetUp registered.
WNDCLASSEXW TestClass() {
  WNDCLASSEXW wc = {};
  // Registration refuses a record whose cbSize is not its real size, so this has to be set even
  // though the rest starts as zero.
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(nullptr, IDI_WINLOGO);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = ClassName;
  return wc;
}

// Handles what the system queued for new windows (paint requests and such).
void DropPending() {
  MSG msg;
  // The limit ends the loop if a window keeps asking to be painted, since WM_PAINT returns until
  // the window is validated. No filter is given, so a pending WM_QUIT is taken out as well.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    DispatchMessageW(&msg);
  }
}

// Gives each test a registered class and an empty record, and cleans up windows the test leaves
// behind, including after a failed assertion.
class WindowLayer : public ::testing::Test {
protected:
  void SetUp() override {
#ifndef _WIN32
    // Chosen before the class or a window exists. The size becomes the screen size that
    // GetSystemMetrics reports, which HandlesForTheClassRecordAndTheScreen checks.
    platformtest::UseHeadlessWindows(1280, 1024);
#endif
    heard.clear();
    WNDCLASSEXW wc = TestClass();
    // A fatal failure here skips the test body, so no test runs without its class. TearDown still
    // runs.
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }

  void TearDown() override {
    // Windows go before the class, because a class that still has a window cannot be unregistered,
    // and the next SetUp would then fail to register the same name.
    for (HWND window : windows) {
      // Some tests destroy their windows themselves, and a failed creation leaves a null handle in
      // the list; both are passed over.
      if (IsWindow(window)) {
        DestroyWindow(window);
      }
    }
    UnregisterClassW(ClassName, GetModuleHandleW(nullptr));
    // The queue belongs to the thread and outlives the test, so messages left over, a quit message
    // among them, are taken out before the next test.
    DropPending();
    platformtest::RestoreWindowSeams();
#ifndef _WIN32
    platformtest::UseDisplayWindows();
#endif
  }

  // The size is that of the whole window, frame included. The default style lacks WS_VISIBLE, so
  // the window stays hidden until a test calls ShowWindow.
  HWND Create(int x = 100, int y = 50, int width = 400, int height = 300,
              DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, ClassName, L"Layer test", style, x, y, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Stored before the caller has checked it, so that TearDown finds the window even if the test
    // stops at its next assertion.
    windows.push_back(window);
    return window;
  }

  // Packs the client size as WM_SIZE does in lParam, width in the low word and height in the high
  // one, so the two compare directly. A client area of 320 x 240 gives 0x00F00140. The client
  // rectangle starts at 0, 0, so right and bottom are the width and height.
  static SIZE_T ClientArea(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    return static_cast<SIZE_T>(MAKELPARAM(rect.right, rect.bottom));
  }

  // Windows that TearDown has to destroy. A test that creates one without Create must add it here
  // or destroy it itself.
  std::vector<HWND> windows;
};

TEST(Win32WindowTypes, HaveTheirWindowsLayouts) {
  EXPECT_EQ(sizeof(POINT), 8u);
  EXPECT_EQ(sizeof(RECT), 16u);
  EXPECT_EQ(sizeof(DEVMODEW), 220u);
  // This holds only with 2-byte characters: the 32-character device name takes 64 bytes and two
  // 2-byte version fields follow, giving 68. A 4-byte character type would move dmSize to 132.
  EXPECT_EQ(offsetof(DEVMODEW, dmSize), 68u);
  EXPECT_EQ(offsetof(DEVMODEW, dmFields), 72u);
  EXPECT_EQ(offsetof(DEVMODEW, dmBitsPerPel), 168u);
  EXPECT_EQ(offsetof(DEVMODEW, dmPelsWidth), 172u);
  EXPECT_EQ(offsetof(DEVMODEW, dmPelsHeight), 176u);
  // 80 bytes with 64-bit pointers; 48 only where pointers have 32 bits.
  EXPECT_EQ(sizeof(WNDCLASSEXW), 4u + 4u + 8u + 4u + 4u + 7u * sizeof(void*));
  // With 8-byte pointers the sum above is 24 + 56 = 80. The literal fixes the pointer size too,
  // which the sum alone would follow.
  EXPECT_EQ(sizeof(WNDCLASSEXW), 80u);
  // The window handle takes 8 bytes and the message 4, then 4 of padding put wParam at 16. lParam
  // is at 24, the time at 32 and the point at 36, which ends at 44 and is padded to 48.
  EXPECT_EQ(sizeof(MSG), 48u);
  EXPECT_EQ(offsetof(MSG, wParam), 16u);
  EXPECT_EQ(offsetof(MSG, pt), 36u);
  EXPECT_EQ(sizeof(SHORT), 2u);
  EXPECT_EQ(sizeof(ATOM), 2u);
}

TEST(Win32WindowTypes, ConstantsCarryTheirWindowsValues) {
  struct Case {
    const char* name;
    // Wide enough for a full DWORD, so the popup style compares as 2147483648 and not as a
    // negative number.
    long long value;
    long long expected;
  };
  const Case cases[] = {
      {"WM_CREATE", WM_CREATE, 0x0001},
      {"WM_DESTROY", WM_DESTROY, 0x0002},
      {"WM_SIZE", WM_SIZE, 0x0005},
      {"WM_CLOSE", WM_CLOSE, 0x0010},
      {"WM_QUIT", WM_QUIT, 0x0012},
      {"WM_KEYDOWN", WM_KEYDOWN, 0x0100},
      {"WM_KEYUP", WM_KEYUP, 0x0101},
      {"WM_CHAR", WM_CHAR, 0x0102},
      {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, 0x0104},
      {"WM_SYSCOMMAND", WM_SYSCOMMAND, 0x0112},
      {"WM_USER", WM_USER, 0x0400},
      {"SC_CLOSE", SC_CLOSE, 0xF060},
      {"SIZE_MINIMIZED", SIZE_MINIMIZED, 1},
      {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW, 0x00CF0000},
      {"WS_POPUP", static_cast<DWORD>(WS_POPUP), 0x80000000LL},
      {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS, 0x04000000},
      {"WS_CLIPCHILDREN", WS_CLIPCHILDREN, 0x02000000},
      {"WS_EX_APPWINDOW", WS_EX_APPWINDOW, 0x00040000},
      {"class style", CS_HREDRAW | CS_VREDRAW | CS_OWNDC, 0x23},
      {"SW_SHOW", SW_SHOW, 5},
      {"SW_MINIMIZE", SW_MINIMIZE, 6},
      {"SW_RESTORE", SW_RESTORE, 9},
      {"PM_REMOVE", PM_REMOVE, 1},
      {"MB_OK", MB_OK, 0},
      {"IDOK", IDOK, 1},
      {"SM_CXSCREEN", SM_CXSCREEN, 0},
      {"SM_CYSCREEN", SM_CYSCREEN, 1},
      {"BLACK_BRUSH", BLACK_BRUSH, 4},
      {"CDS_FULLSCREEN", CDS_FULLSCREEN, 4},
      {"DISP_CHANGE_SUCCESSFUL", DISP_CHANGE_SUCCESSFUL, 0},
      {"display fields", DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 0x001C0000},
      {"IDI_WINLOGO", reinterpret_cast<ULONG_PTR>(IDI_WINLOGO), 32517},
      {"IDC_ARROW", reinterpret_cast<ULONG_PTR>(IDC_ARROW), 32512},
      {"VK_ESCAPE", VK_ESCAPE, 27},
      {"VK_F4", VK_F4, 0x73},
      {"VK_SHIFT", VK_SHIFT, 0x10},
  };
  for (const Case& c : cases) {
    // Not fatal, so one run lists each constant that differs, by name.
    EXPECT_EQ(c.value, c.expected) << c.name;
  }
  EXPECT_EQ(LOWORD(MAKELPARAM(800, 600)), 800);
  EXPECT_EQ(HIWORD(MAKELPARAM(800, 600)), 600);
  // The largest words: the high one must come back as 65535, not as -1 from a sign carried through
  // the shift.
  EXPECT_EQ(HIWORD(MAKELPARAM(65535, 65535)), 65535);
}

TEST(Win32Rectangles, AreSetCopiedMovedAndGrownEdgeByEdge) {
  RECT rect;
  ASSERT_TRUE(SetRect(&rect, 10, 20, 110, 70));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 110);
  EXPECT_EQ(rect.bottom, 70);
  RECT copy;
  ASSERT_TRUE(CopyRect(&copy, &rect));
  EXPECT_TRUE(EqualRect(&copy, &rect));
  // A shift moves opposite edges alike: 10 - 15 = -5 and 110 - 15 = 95 across, 20 + 5 = 25 and 70
  // + 5 = 75 down.
  ASSERT_TRUE(OffsetRect(&copy, -15, 5));
  const RECT moved = {-5, 25, 95, 75};
  EXPECT_TRUE(EqualRect(&copy, &moved));
  // Each amount applies to both sides, and a negative one shrinks. Across, -5 and 95 become -10
  // and 100; down, 25 and 75 become 35 and 65.
  ASSERT_TRUE(InflateRect(&copy, 5, -10));
  const RECT grown = {-10, 35, 100, 65};
  EXPECT_TRUE(EqualRect(&copy, &grown));
  EXPECT_FALSE(EqualRect(&copy, &moved));
  ASSERT_TRUE(SetRectEmpty(&copy));
  const RECT zero = {0, 0, 0, 0};
  EXPECT_TRUE(EqualRect(&copy, &zero));
  // A null rectangle makes these calls return false instead of being read or written.
  EXPECT_FALSE(EqualRect(&rect, nullptr));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(CopyRect(&copy, nullptr));
}

TEST(Win32Rectangles, AreEmptyWithoutWidthOrHeight) {
  // A rectangle is empty once right is not beyond left or bottom not beyond top, so crossed edges
  // count as empty too. Negative coordinates alone do not: -3 to -1 is two wide.
  const struct {
    RECT rect;
    BOOL empty;
  } cases[] = {
      {{0, 0, 1, 1}, FALSE}, {{0, 0, 0, 5}, TRUE},      {{0, 0, 5, 0}, TRUE}, {{5, 0, 0, 5}, TRUE},
      {{0, 5, 5, 0}, TRUE},  {{-3, -3, -1, -1}, FALSE}, {{0, 0, 0, 0}, TRUE}, {{7, 7, 7, 9}, TRUE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRectEmpty(&c.rect), c.empty)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
  // No rectangle counts as an empty one.
  EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST(Win32Rectangles, HoldTheirLeftAndTopEdgesButNotTheOthers) {
  // The last points inside are one short of the far edges: (29, 39) is in, while x = 30 or y = 40
  // is out.
  const RECT rect = {10, 20, 30, 40};
  const struct {
    POINT point;
    BOOL inside;
  } cases[] = {
      {{10, 20}, TRUE}, {{29, 39}, TRUE},  {{30, 25}, FALSE}, {{15, 40}, FALSE},
      {{9, 25}, FALSE}, {{15, 19}, FALSE}, {{20, 30}, TRUE},  {{30, 40}, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PtInRect(&rect, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
  // Left and right are equal, so no x satisfies 10 <= x < 10, even on the left edge.
  const RECT empty = {10, 20, 10, 40};
  EXPECT_FALSE(PtInRect(&empty, POINT{10, 25}));
}

TEST(Win32Rectangles, IntersectAndUniteLeavingEmptyOnesOut) {
  // Touching rectangles share no point, since the right edge is outside, yet their union spans
  // both. An empty one adds nothing to a union whatever its coordinates: {4, 4, 2, 2} with {1, 2,
  // 3, 4} gives just the second.
  const struct {
    const char* name;
    RECT a, b;
    BOOL overlaps;
    RECT intersection;
    BOOL united;
    RECT unionRect;
  } cases[] = {
      {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 20}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 15, 20}},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}, TRUE, {0, 0, 10, 10}},
      {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},
      {"apart", {0, 0, 5, 5}, {8, 8, 9, 9}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 9, 9}},
      {"one empty", {0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 10, 10}},
      {"other empty", {4, 4, 2, 2}, {1, 2, 3, 4}, FALSE, {0, 0, 0, 0}, TRUE, {1, 2, 3, 4}},
      {"both empty", {4, 4, 2, 2}, {1, 1, 1, 1}, FALSE, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
      {"negative",
       {-10, -10, -2, -2},
       {-5, -20, 0, -4},
       TRUE,
       {-5, -10, -2, -4},
       TRUE,
       {-10, -20, 0, -2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with other values first, so that a call which leaves the result untouched fails the
    // check, above all where zeros are expected.
    RECT result = {1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(&result, &c.a, &c.b), c.overlaps);
    EXPECT_TRUE(EqualRect(&result, &c.intersection))
        << result.left << "," << result.top << "," << result.right << "," << result.bottom;
    // Filled again, or the intersection just computed could pass for the union, as in the both
    // empty case.
    result = {1, 2, 3, 4};
    EXPECT_EQ(UnionRect(&result, &c.a, &c.b), c.united);
    EXPECT_TRUE(EqualRect(&result, &c.unionRect))
        << result.left << "," << result.top << "," << result.right << "," << result.bottom;
  }
  // The result may be one of the two.
  RECT a = {0, 0, 10, 10};
  const RECT b = {5, -5, 20, 5};
  // The first operand is also the destination, so the inputs must be read before they are
  // overwritten. The larger left and top and the smaller right and bottom give {5, 0, 10, 5}.
  ASSERT_TRUE(IntersectRect(&a, &a, &b));
  const RECT overlap = {5, 0, 10, 5};
  EXPECT_TRUE(EqualRect(&a, &overlap));
  // Here the destination is the second operand. The overlap lies inside b, so the union is b
  // itself.
  ASSERT_TRUE(UnionRect(&a, &b, &a));
  EXPECT_TRUE(EqualRect(&a, &b));
}

TEST(Win32WindowTypes, TheGenericNamesAreTheWideOnesAndTheAnsiRecordsHaveTheirLayouts) {
  // Checked while compiling: a build without UNICODE stops here instead of running with narrow
  // types.
  static_assert(std::is_same<WNDCLASSEX, WNDCLASSEXW>::value, "UNICODE maps to the wide record");
  static_assert(std::is_same<WNDCLASS, WNDCLASSW>::value, "UNICODE maps to the wide record");
  static_assert(std::is_same<TCHAR, WCHAR>::value, "UNICODE makes TCHAR wide");
  EXPECT_EQ(sizeof(WNDCLASSEXA), 80u);
  EXPECT_EQ(sizeof(WNDCLASSA), 72u);
  EXPECT_EQ(sizeof(WNDCLASSW), 72u);
  // Both records have the class name at 64. The extended one begins with cbSize and style, 4 bytes
  // each; the plain one has style and 4 bytes of padding in the same space. The extended record is
  // 8 bytes longer because of the small icon at its end.
  EXPECT_EQ(offsetof(WNDCLASSEXA, lpszClassName), 64u);
  EXPECT_EQ(offsetof(WNDCLASSA, lpszClassName), 64u);
  EXPECT_EQ(std::wstring(TEXT("Engine")), L"Engine");
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(IDC_ARROW),
            reinterpret_cast<ULONG_PTR>(MAKEINTRESOURCEW(32512)));
  // A resource number travels as the pointer value itself and is not an address to read from.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(MAKEINTRESOURCEA(32517)), 32517u);
}

TEST_F(WindowLayer, AnsiClassesAndWindowsAreFoundByTheirWideNames) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = AnsiRecordingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32517));
  wc.lpszClassName = "WindowLayerAnsi";
  EXPECT_NE(wc.hCursor, nullptr);
  EXPECT_NE(wc.hIcon, nullptr);
  ASSERT_NE(RegisterClassExA(&wc), 0);
  EXPECT_EQ(RegisterClassExA(&wc), 0) << "registered twice";
  WNDCLASSEXW found = {};
  found.cbSize = sizeof(found);
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"WindowLayerAnsi", &found));
  // Only checked for being there: asked across character sets, Windows may give a handle standing
  // for the procedure instead of its address. The ANSI query below has to give the function
  // itself.
  EXPECT_NE(found.lpfnWndProc, nullptr);
  WNDCLASSEXA foundA = {};
  foundA.cbSize = sizeof(foundA);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "WindowLayerAnsi", &foundA));
  EXPECT_EQ(foundA.lpfnWndProc, AnsiRecordingProc);

  HWND window = CreateWindowA("WindowLayerAnsi", "Ansi window", WS_OVERLAPPEDWINDOW, 20, 30, 240,
                              160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // Not made by Create, so it is listed by hand for TearDown.
  windows.push_back(window);
  // WM_CREATE is sent while the window is being created, so it is already recorded without a
  // message loop.
  EXPECT_FALSE(HeardOf(WM_CREATE).empty());
  EXPECT_EQ(FindWindowW(L"WindowLayerAnsi", L"Ansi window"), window);
  EXPECT_EQ(FindWindowA("WindowLayerAnsi", "Ansi window"), window);
  // A null class name matches windows of any class, leaving the title to decide.
  EXPECT_EQ(FindWindowA(nullptr, "Ansi window"), window);
  EXPECT_EQ(FindWindowA("WindowLayerAnsi", "Another title"), nullptr);

  // Messages queued by the creation have to go first, or the peek below could return one of them
  // instead of the posted message.
  DropPending();
  heard.clear();
  ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 3, 4));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(DispatchMessageA(&msg), 1234);
  EXPECT_EQ(SendMessageA(window, WM_USER + 1, 5, 6), 1234);
  // One call came through dispatching and one through sending. The posted one, with wParam 3, was
  // first.
  ASSERT_EQ(HeardOf(WM_USER + 1).size(), 2u);
  EXPECT_EQ(HeardOf(WM_USER + 1)[0].wParam, 3u);

  // A class in use stays; the default procedure closes the window.
  EXPECT_FALSE(UnregisterClassA("WindowLayerAnsi", GetModuleHandleA(nullptr)));
  // Called directly, so this WM_CLOSE does not pass through the recording procedure. The default
  // answer to it is to destroy the window.
  DefWindowProcA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(UnregisterClassA("WindowLayerAnsi", GetModuleHandleA(nullptr)));
  // The name is gone after the first success, so a second attempt finds nothing to remove.
  EXPECT_FALSE(UnregisterClassA("WindowLayerAnsi", GetModuleHandleA(nullptr)));
}

TEST_F(WindowLayer, ClassesWithoutTheExtendedRecordRegisterInBothCharacterSets) {
  // The plain record has no cbSize to fill in, unlike the extended one.
  WNDCLASSA narrow = {};
  narrow.lpfnWndProc = AnsiRecordingProc;
  narrow.hInstance = GetModuleHandleW(nullptr);
  narrow.lpszClassName = "WindowLayerNarrow";
  ASSERT_NE(RegisterClassA(&narrow), 0);
  WNDCLASSW wide = {};
  wide.lpfnWndProc = RecordingProc;
  wide.hInstance = GetModuleHandleW(nullptr);
  wide.lpszClassName = L"WindowLayerWide";
  ASSERT_NE(RegisterClassW(&wide), 0);
  EXPECT_EQ(RegisterClassW(&wide), 0) << "registered twice";

  // Each window is made through the character set its class was not registered with, which shows
  // that both share one set of class names.
  HWND first = CreateWindowExA(0, "WindowLayerWide", "from narrow", WS_POPUP, 0, 0, 50, 50, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND second = CreateWindowW(L"WindowLayerNarrow", L"from wide", WS_POPUP, 0, 0, 50, 50, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FindWindowW(L"WindowLayerWide", L"from narrow"), first);
  EXPECT_EQ(FindWindowA("WindowLayerNarrow", "from wide"), second);
  // These two are not in the fixture's list. They must be destroyed here, before their classes can
  // be unregistered.
  DestroyWindow(first);
  DestroyWindow(second);
  // Each class is removed through the other character set too.
  EXPECT_TRUE(UnregisterClassW(L"WindowLayerNarrow", GetModuleHandleW(nullptr)));
  EXPECT_TRUE(UnregisterClassA("WindowLayerWide", GetModuleHandleW(nullptr)));
  EXPECT_EQ(CreateWindowA("WindowLayerWide", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr),
            nullptr);
}

TEST_F(WindowLayer, GettingAMessageTakesTheQueuedOneAndSaysFalseForQuit) {
  HWND window = Create();
  DropPending();
  ASSERT_TRUE(PostMessageW(window, WM_USER, 11, 0));
  ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 12, 0));
  // Quit is reported only when no posted message is left that fits, so the two above can still be
  // fetched first.
  PostQuitMessage(5);
  MSG msg;
  // A filter takes the later message first.
  ASSERT_EQ(GetMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2), TRUE);
  EXPECT_EQ(msg.wParam, 12u);
  // The filter by window passes over the quit message, which belongs to no window, and takes the
  // message that the first filter left behind.
  ASSERT_EQ(GetMessageW(&msg, window, 0, 0), TRUE);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.hwnd, window);
  // False is how a message loop learns to stop. The message is still filled in, with the exit code
  // given to PostQuitMessage as its wParam.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowLayer, AnsiMessageBoxesAndDebugOutputArriveAsTheirText) {
  HWND window = Create();
  // Capturing starts before the first box, because a real one would wait for somebody to press its
  // button.
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureDebugOutput();
  EXPECT_EQ(MessageBoxA(window, "Narrow text.", "Narrow caption", MB_OK | MB_ICONWARNING), IDOK);
  OutputDebugStringA("narrow line\n");
  // With UNICODE this is the wide call, so the line after it shows narrow and wide output joined
  // in one text, in call order.
  OutputDebugString(TEXT("generic line\n"));
  std::vector<platformtest::CapturedMessageBox> boxes = platformtest::CapturedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, window);
  EXPECT_EQ(boxes[0].text, L"Narrow text.");
  EXPECT_EQ(boxes[0].caption, L"Narrow caption");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(platformtest::CapturedDebugOutput(), L"narrow line\ngeneric line\n");
}

TEST(Win32WindowTypes, MouseMessagesCarryTheirWindowsValuesAndSignedCoordinates) {
  struct Case {
    const char* name;
    long long value;
    long long expected;
  };
  const Case cases[] = {
      {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0x0200},
      {"WM_LBUTTONDOWN", WM_LBUTTONDOWN, 0x0201},
      {"WM_LBUTTONUP", WM_LBUTTONUP, 0x0202},
      {"WM_RBUTTONDOWN", WM_RBUTTONDOWN, 0x0204},
      {"WM_RBUTTONUP", WM_RBUTTONUP, 0x0205},
      {"WM_MBUTTONDOWN", WM_MBUTTONDOWN, 0x0207},
      {"WM_MBUTTONUP", WM_MBUTTONUP, 0x0208},
      {"WM_MOUSEWHEEL", WM_MOUSEWHEEL, 0x020A},
      {"WM_MOUSEHWHEEL", WM_MOUSEHWHEEL, 0x020E},
      {"WM_CAPTURECHANGED", WM_CAPTURECHANGED, 0x0215},
      {"MK_LBUTTON", MK_LBUTTON, 1},
      {"MK_RBUTTON", MK_RBUTTON, 2},
      {"MK_SHIFT", MK_SHIFT, 4},
      {"MK_CONTROL", MK_CONTROL, 8},
      {"MK_MBUTTON", MK_MBUTTON, 0x10},
      {"WHEEL_DELTA", WHEEL_DELTA, 120},
      {"SWP_NOSIZE", SWP_NOSIZE, 1},
      {"SWP_NOMOVE", SWP_NOMOVE, 2},
      {"SWP_NOZORDER", SWP_NOZORDER, 4},
      {"SWP_NOACTIVATE", SWP_NOACTIVATE, 0x10},
      {"SWP_FRAMECHANGED", SWP_FRAMECHANGED, 0x20},
      {"SWP_SHOWWINDOW", SWP_SHOWWINDOW, 0x40},
      {"SWP_HIDEWINDOW", SWP_HIDEWINDOW, 0x80},
      {"SWP_NOOWNERZORDER", SWP_NOOWNERZORDER, 0x200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, c.expected) << c.name;
  }
  // A captured mouse left of or above the window has negative coordinates.
  const LPARAM point = MAKELPARAM(-5, -300);
  // The coordinates are 16-bit words read as signed: -5 is stored as 0xFFFB, which LOWORD would
  // give as 65531. Reading them unsigned would throw a captured mouse far to the right.
  EXPECT_EQ(GET_X_LPARAM(point), -5);
  EXPECT_EQ(GET_Y_LPARAM(point), -300);
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(1279, 1023)), 1279);
  // Key flags fill the low word, 1 + 4 = 5. The wheel distance of -240 is first cut to the 16-bit
  // value 0xFF10, so that its sign bits do not spill over the shift.
  const WPARAM wheel = static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT) |
                       (static_cast<WPARAM>(static_cast<WORD>(-2 * WHEEL_DELTA)) << 16);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel), -240);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(HWND_TOPMOST), -1);
}

TEST_F(WindowLayer, SetWindowPosMovesAndSizesWhatItsFlagsLeave) {
  HWND window = Create(100, 50, 400, 300);
  ShowWindow(window, SW_SHOW);
  // Showing the window brings its own messages. They are handled now so that the steps below
  // record only what SetWindowPos causes.
  DropPending();
  // The steps run on one window and build on each other, so their order matters. The second keeps
  // the 500 x 350 of the first and gives {60, 70, 560, 420}; the third keeps the corner (60, 70)
  // and gives {60, 70, 320, 250}.
  const struct {
    const char* name;
    int x, y, width, height;
    UINT flags;
    RECT expected;
    bool resized;
  } steps[] = {
      {"move and size", 30, 40, 500, 350, SWP_NOZORDER | SWP_NOACTIVATE, {30, 40, 530, 390}, true},
      {"move only", 60, 70, 1, 1, SWP_NOSIZE | SWP_NOZORDER, {60, 70, 560, 420}, false},
      {"size only", 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER, {60, 70, 320, 250}, true},
      {"neither", 5, 5, 5, 5, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {60, 70, 320, 250}, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    heard.clear();
    // Values that the flags switch off are still passed, such as 1 x 1 with SWP_NOSIZE. They would
    // show in the rectangle if they were used.
    ASSERT_TRUE(SetWindowPos(window, nullptr, step.x, step.y, step.width, step.height, step.flags));
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(EqualRect(&rect, &step.expected))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    // A new size is heard before the call returns, and only then.
    std::vector<Heard> sizes = HeardOf(WM_SIZE);
    if (step.resized) {
      ASSERT_FALSE(sizes.empty());
      // The message carries the client size, not the outer size asked for, which is why it is
      // compared with ClientArea. The last one counts if several were sent.
      EXPECT_EQ(static_cast<SIZE_T>(sizes.back().lParam), ClientArea(window));
    } else {
      EXPECT_TRUE(sizes.empty());
    }
  }
  heard.clear();
  // Takes a corner and a size, so the right edge is 5 + 300 = 305 and the bottom 6 + 200 = 206.
  ASSERT_TRUE(MoveWindow(window, 5, 6, 300, 200, TRUE));
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  const RECT moved = {5, 6, 305, 206};
  EXPECT_TRUE(EqualRect(&rect, &moved));
  ASSERT_FALSE(HeardOf(WM_SIZE).empty());
  EXPECT_EQ(static_cast<SIZE_T>(HeardOf(WM_SIZE).back().lParam), ClientArea(window));
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
}

TEST_F(WindowLayer, AWindowOfTheAdjustedRectangleHasTheClientAreaAsked) {
  // Both styles are cast to one type, since the braced list needs a single element type.
  for (DWORD style : {static_cast<DWORD>(WS_OVERLAPPEDWINDOW), static_cast<DWORD>(WS_POPUP)}) {
    SCOPED_TRACE(style);
    RECT rect;
    SetRect(&rect, 0, 0, 320, 240);
    // Starts from the wanted client area and moves the edges outwards by the frame. The left and
    // top may become negative, which is why only their direction is checked and not an exact frame
    // size.
    ASSERT_TRUE(AdjustWindowRectEx(&rect, style, FALSE, 0));
    EXPECT_LE(rect.left, 0);
    EXPECT_LE(rect.top, 0);
    EXPECT_GE(rect.right, 320);
    EXPECT_GE(rect.bottom, 240);
    RECT same;
    SetRect(&same, 0, 0, 320, 240);
    // The shorter form must agree with the extended one when that is given no extended style.
    ASSERT_TRUE(AdjustWindowRect(&same, style, FALSE));
    EXPECT_TRUE(EqualRect(&rect, &same));
    if (style == static_cast<DWORD>(WS_POPUP)) {
      const RECT asked = {0, 0, 320, 240};
      EXPECT_TRUE(EqualRect(&rect, &asked)) << "a popup has no frame";
    }
    // The outer size is the distance between the edges. Using right and bottom alone would lose
    // the part of the frame that lies at negative coordinates.
    HWND window = Create(100, 100, rect.right - rect.left, rect.bottom - rect.top, style);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    DropPending();
    EXPECT_EQ(ClientArea(window), static_cast<SIZE_T>(MAKELPARAM(320, 240)));
    DestroyWindow(window);
  }
}

TEST_F(WindowLayer, ClientPointsAndScreenPointsConvertBothWays) {
  HWND popup = Create(100, 50, 200, 150, WS_POPUP);
  HWND framed = Create(300, 200, 400, 300);
  ShowWindow(popup, SW_SHOW);
  ShowWindow(framed, SW_SHOW);
  DropPending();
  POINT point = {10, 20};
  // A popup has no frame, so its client area starts at the window's own corner (100, 50), and (10,
  // 20) becomes (110, 70).
  ASSERT_TRUE(ClientToScreen(popup, &point));
  EXPECT_EQ(point.x, 110);
  EXPECT_EQ(point.y, 70);
  ASSERT_TRUE(ScreenToClient(popup, &point));
  EXPECT_EQ(point.x, 10);
  EXPECT_EQ(point.y, 20);
  point = {-30, -40};
  ASSERT_TRUE(ScreenToClient(popup, &point));
  // Points outside the window convert as well: -30 - 100 = -130 and -40 - 50 = -90.
  EXPECT_EQ(point.x, -130);
  EXPECT_EQ(point.y, -90);

  // A framed window's client area lies inside its window rectangle.
  POINT origin = {0, 0};
  ASSERT_TRUE(ClientToScreen(framed, &origin));
  RECT outer, client;
  ASSERT_TRUE(GetWindowRect(framed, &outer));
  ASSERT_TRUE(GetClientRect(framed, &client));
  EXPECT_GE(origin.x, outer.left);
  EXPECT_GE(origin.y, outer.top);
  // The client rectangle starts at zero, so its right edge is the width, and adding the origin
  // gives the far edge on the screen.
  EXPECT_LE(origin.x + client.right, outer.right);
  EXPECT_LE(origin.y + client.bottom, outer.bottom);
  // It follows the window.
  ASSERT_TRUE(SetWindowPos(framed, nullptr, 350, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  POINT moved = {0, 0};
  ASSERT_TRUE(ClientToScreen(framed, &moved));
  // The window went from (300, 200) to (350, 260). Taking the difference cancels the unknown frame
  // thickness.
  EXPECT_EQ(moved.x - origin.x, 50);
  EXPECT_EQ(moved.y - origin.y, 60);
  EXPECT_FALSE(ClientToScreen(nullptr, &moved));
}

TEST_F(WindowLayer, TheCursorStaysInItsClipRectangle) {
  ASSERT_TRUE(SetCursorPos(200, 150));
  POINT point;
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 200);
  EXPECT_EQ(point.y, 150);

  const RECT clip = {100, 100, 300, 250};
  ASSERT_TRUE(ClipCursor(&clip));
  RECT held;
  ASSERT_TRUE(GetClipCursor(&held));
  EXPECT_TRUE(EqualRect(&held, &clip));
  // Kept inside; its right and bottom edges are outside.
  ASSERT_TRUE(SetCursorPos(10, 400));
  ASSERT_TRUE(GetCursorPos(&point));
  // Each coordinate is held on its own: 10 is raised to the left edge 100, and 400 is lowered to
  // 249, the last row before the bottom edge 250.
  EXPECT_EQ(point.x, 100);
  EXPECT_EQ(point.y, 249);
  ASSERT_TRUE(SetCursorPos(500, 120));
  ASSERT_TRUE(GetCursorPos(&point));
  // Only x is out of range here, so y stays as asked.
  EXPECT_EQ(point.x, 299);
  EXPECT_EQ(point.y, 120);

  // The clip has to be lifted again: it belongs to the whole desktop and would also limit the last
  // move below.
  ASSERT_TRUE(ClipCursor(nullptr));
  ASSERT_TRUE(GetClipCursor(&held));
  // Without a clip the whole screen is reported.
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(EqualRect(&held, &screen));
  ASSERT_TRUE(SetCursorPos(500, 400));
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 500);
  EXPECT_EQ(point.y, 400);
}

TEST_F(WindowLayer, ShowCursorCountsUpAndDown) {
  // The count may start at any value, so it is worked out from the first answer. Starting at 0,
  // the calls return 1, 0, -1, -2, -1 and 0, which ends where it began and leaves the cursor as it
  // was.
  const int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(FALSE), start - 2);
  EXPECT_EQ(ShowCursor(TRUE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST_F(WindowLayer, TheCaptureMovesBetweenWindowsAndTheLoserIsTold) {
  HWND first = Create();
  HWND second = Create();
  DropPending();
  // Drops a capture that may already be held, so that the first SetCapture can report no previous
  // holder.
  ReleaseCapture();
  heard.clear();
  EXPECT_EQ(SetCapture(first), nullptr);
  EXPECT_EQ(GetCapture(), first);
  EXPECT_EQ(SetCapture(second), first);
  EXPECT_EQ(GetCapture(), second);
  // Only the window that loses the capture is told; the one that gains it hears nothing. lParam
  // names the new holder.
  std::vector<Heard> changes = HeardOf(WM_CAPTURECHANGED);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].window, first);
  EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(second));
  heard.clear();
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  changes = HeardOf(WM_CAPTURECHANGED);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].window, second);
  // Zero, because a release hands the capture to no other window.
  EXPECT_EQ(changes[0].lParam, 0);
}

TEST_F(WindowLayer, ClassesAreRegisteredOnceAndMustGiveTheirOwnSize) {
  // The same name as the class SetUp registered.
  WNDCLASSEXW wc = TestClass();
  EXPECT_EQ(RegisterClassExW(&wc), 0) << "registered twice";

  WNDCLASSEXW other = TestClass();
  other.lpszClassName = L"WindowLayerOther";
  // No size at all, one too short and one 8 bytes too long: the size must match exactly, not
  // merely be large enough.
  for (UINT size : {0u, 48u, static_cast<UINT>(sizeof(WNDCLASSEXW) + 8)}) {
    other.cbSize = size;
    EXPECT_EQ(RegisterClassExW(&other), 0) << "cbSize " << size;
  }
  other.cbSize = sizeof(WNDCLASSEXW);
  // Succeeding now also shows that the refused attempts did not take the name.
  ASSERT_NE(RegisterClassExW(&other), 0);
  EXPECT_TRUE(UnregisterClassW(L"WindowLayerOther", GetModuleHandleW(nullptr)));
  EXPECT_FALSE(UnregisterClassW(L"WindowLayerOther", GetModuleHandleW(nullptr)));
  // Gone: no window of it can be made.
  EXPECT_EQ(CreateWindowExW(0, L"WindowLayerOther", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr),
            nullptr);
}

TEST_F(WindowLayer, CreatingAndShowingSendTheFirstSizeBeforeReturning) {
  HWND window = Create(100, 50, 400, 300);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(HeardOf(WM_CREATE).empty());
  ShowWindow(window, SW_SHOW);
  // Read without a message loop having run, so entries found here were delivered inside the two
  // calls.
  std::vector<Heard> sizes = HeardOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front().window, window);
  EXPECT_EQ(sizes.front().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  // Nothing was taken from the queue: these were sent, not posted.
  EXPECT_EQ(static_cast<SIZE_T>(sizes.back().lParam), ClientArea(window));

  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  // The window rectangle is the outer one, on the screen: 100 + 400 = 500 and 50 + 300 = 350.
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 500);
  EXPECT_EQ(rect.bottom, 350);
  ASSERT_TRUE(GetClientRect(window, &rect));
  // How much the frame takes is left open; the client area only has to be there and fit into the
  // outer size.
  EXPECT_GT(rect.right, 0);
  EXPECT_LE(rect.right, 400);
  EXPECT_GT(rect.bottom, 0);
  EXPECT_LE(rect.bottom, 300);

  // Class and title must both fit: the same class with another title finds nothing.
  EXPECT_EQ(shelltest::OwnWindow(ClassName, L"Layer test"), window);
  EXPECT_EQ(shelltest::OwnWindow(ClassName, L"Another title"), nullptr);
}

TEST_F(WindowLayer, MinimisingSendsAZeroSizeAndRestoringTheSizeAgain) {
  HWND window = Create();
  ShowWindow(window, SW_SHOW);
  // Kept from before the minimising, since restoring has to bring back exactly this size.
  SIZE_T area = ClientArea(window);
  heard.clear();

  ShowWindow(window, SW_MINIMIZE);
  std::vector<Heard> sizes = HeardOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_EQ(sizes.back().lParam, 0);
  // The window itself reports the zero size while minimised, not just the message. Code that
  // divides by the height has to expect it.
  EXPECT_EQ(ClientArea(window), 0u);

  heard.clear();
  ShowWindow(window, SW_RESTORE);
  sizes = HeardOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(static_cast<SIZE_T>(sizes.back().lParam), area);
}

TEST_F(WindowLayer, PeekingTakesPostedMessagesInOrderAndNeverWaits) {
  HWND window = Create();
  DropPending();
  MSG msg;
  // With an empty queue the call returns false at once, where GetMessage would wait.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 10));
  ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 2, 20));
  // PM_NOREMOVE only looks, so the next call returns the same message again.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 10);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // Posting does not call the procedure; dispatching does.
  EXPECT_TRUE(HeardOf(WM_USER).empty());
}

TEST_F(WindowLayer, TheQuitMessageComesAfterThePostedOnesAndOnce) {
  HWND window = Create();
  DropPending();
  // Asked for before the message is posted, yet reported after it: quitting waits until the posted
  // messages are used up.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 7u);
  // The quit message has no window, so dispatching it calls no procedure and gives 0.
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  // Taking the quit message ends the request; it does not come back on later peeks.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowLayer, SendingAndDispatchingCallTheProcedureAndReturnItsResult) {
  HWND window = Create();
  DropPending();
  heard.clear();
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 5, 6), 1234);
  // Exactly one record: sending calls the procedure directly and leaves nothing in the queue.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].window, window);
  EXPECT_EQ(heard[0].wParam, 5u);
  EXPECT_EQ(heard[0].lParam, 6);

  MSG msg;
  ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 8, 9));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // The result of the procedure comes back through dispatching as well; posting alone could not
  // deliver it.
  EXPECT_EQ(DispatchMessageW(&msg), 1234);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].wParam, 8u);
}

TEST_F(WindowLayer, TheDefaultProcedureTurnsACloseRequestIntoCloseAndDestroy) {
  HWND window = Create();
  ShowWindow(window, SW_SHOW);
  DropPending();
  heard.clear();
  ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // A single dispatch is enough: the default procedure sends WM_CLOSE from inside the system
  // command, and its answer to that destroys the window, before this call returns.
  DispatchMessageW(&msg);
  std::vector<UINT> order;
  // Only the three messages of interest are kept, because destroying a window sends others in
  // between.
  for (const Heard& h : heard) {
    if (h.message == WM_SYSCOMMAND || h.message == WM_CLOSE || h.message == WM_DESTROY) {
      order.push_back(h.message);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLayer, AltF4IsACloseRequest) {
  HWND window = Create();
  ShowWindow(window, SW_SHOW);
  DropPending();
  heard.clear();
  // Alt+F4 as the keyboard delivers it: a system key with the Alt flag.
  ASSERT_TRUE(
      PostMessageW(window, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1 | (KF_ALTDOWN << 16))));
  MSG msg;
  // Closing may take more than one queued message, so several turns are allowed. The loop stops as
  // soon as the window is gone, and after ten turns at the latest.
  for (int i = 0; i < 10 && IsWindow(window) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    DispatchMessageW(&msg);
  }
  std::vector<Heard> commands = HeardOf(WM_SYSCOMMAND);
  ASSERT_FALSE(commands.empty());
  // The system uses the low four bits of this wParam for itself, so they are masked off before
  // comparing.
  EXPECT_EQ(commands.front().wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_FALSE(HeardOf(WM_CLOSE).empty());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLayer, DestroyingAWindowDropsWhatWasPostedToIt) {
  HWND window = Create();
  HWND other = Create();
  DropPending();
  ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 0));
  ASSERT_TRUE(PostMessageW(other, WM_USER, 2, 0));
  heard.clear();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(HeardOf(WM_DESTROY).empty());
  EXPECT_FALSE(IsWindow(window));
  // The handle no longer names a window, so posting to it and destroying it again both fail.
  EXPECT_FALSE(PostMessageW(window, WM_USER, 3, 0));
  EXPECT_FALSE(DestroyWindow(window));

  MSG msg;
  // Collects what survives in the queue. Only the other window's message, with wParam 2, may be
  // left.
  std::vector<WPARAM> left;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    if (msg.message == WM_USER) {
      left.push_back(msg.wParam);
    }
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(left, (std::vector<WPARAM>{2}));
}

TEST_F(WindowLayer, WaitingRunsTheTestsActionAndReturnsOnItsMessage) {
  HWND window = Create();
  DropPending();
  // The action runs when the test reaches WaitMessage. It must post something, because a wait
  // without a message would have no reason to end.
  platformtest::OnWaitMessage([window] { PostMessageW(window, WM_USER, 42, 0); });
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(platformtest::WaitMessageCalls(), 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(WindowLayer, InjectedKeyStatesAnswerGetAsyncKeyState) {
  platformtest::InjectKeyStates();
  // The high bit means the key is down now, the low bit that it was pressed since an earlier
  // query. The cast is there because 0x8000 lies above the largest SHORT.
  platformtest::SetKeyState('W', static_cast<SHORT>(0x8000));
  platformtest::SetKeyState('S', 0x0001);
  EXPECT_NE(GetAsyncKeyState('W') & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState('S') & 0x8000, 0);
  // This is the second query of the same key and the low bit is still set: an injected state is
  // not used up by reading it.
  EXPECT_EQ(GetAsyncKeyState('S') & 1, 1);
  // A key that was given no state reads as up, not as the real keyboard has it.
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

TEST_F(WindowLayer, MessageBoxesAndDebugOutputCanBeCaptured) {
  HWND window = Create();
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureDebugOutput();
  EXPECT_EQ(MessageBoxW(window, L"Something failed.", L"Error", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, L"Second", L"Caption", MB_OK | MB_ICONERROR), IDOK);
  OutputDebugStringW(L"first line\n");
  OutputDebugStringW(L"second line\n");

  std::vector<platformtest::CapturedMessageBox> boxes = platformtest::CapturedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, window);
  EXPECT_EQ(boxes[0].text, L"Something failed.");
  EXPECT_EQ(boxes[0].caption, L"Error");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK));
  // A box without an owner is recorded with a null one.
  EXPECT_EQ(boxes[1].owner, nullptr);
  EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(platformtest::CapturedDebugOutput(), L"first line\nsecond line\n");
}

// The full-screen set-up: the desktop's own mode, then a popup window that
// covers the screen.
TEST_F(WindowLayer, TheFullScreenPathSwitchesToTheDesktopsModeAndCoversIt) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  DEVMODEW mode;
  std::memset(&mode, 0, sizeof(mode));
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = 32;
  // Names the members that hold a value. Members without their flag are not taken into account, so
  // the flags must match what is filled in above.
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);

  // WS_POPUP gives a window without a frame, so placing it at 0, 0 with the screen's size covers
  // the screen completely.
  HWND window = Create(0, 0, width, height, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, width);
  EXPECT_EQ(rect.bottom, height);
  // No frame: the client area is the whole window.
  EXPECT_EQ(ClientArea(window), static_cast<SIZE_T>(MAKELPARAM(width, height)));
  // A null mode returns to the stored desktop settings, which undoes the switch for the tests that
  // follow.
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(WindowLayer, HandlesForTheClassRecordAndTheScreen) {
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(LoadIconW(nullptr, IDI_WINLOGO), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  // The system's icons and cursors come without a module: the executable
  // holds none of its own.
  EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), IDI_WINLOGO), nullptr);
  EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_ARROW), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
#ifndef _WIN32
  // The size that SetUp gave the headless screen.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
#endif
}

#ifndef _WIN32
// The layer's calls that allocate do so as platform calls: each of their
// allocations failed in turn fails the call, and nothing is thrown into the
// program. Then the same call works. (Linux only: the system's own layer
// is not the platform's. The ANSI calls' conversions enter too, but their
// strings allocate inside the C++ library, where the seam fails nothing.)
TEST_F(WindowLayer, AFailedAllocationFailsTheCallAndThrowsNothing) {
  const HWND window = Create();
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* call;
    // Captures the test's window by reference, so it may run only while this test does.
    std::function<bool()> run;  // true when the call did its work
  };
  const Case cases[] = {
      {"PostMessageW",
       [&] {
         // Enough messages that the queue takes more memory.
         bool posted = true;
         // Stops at the first refused message, so that one failure decides the result.
         for (int i = 0; i < 64 && posted; i++) {
           posted = PostMessageW(window, WM_USER, i, 0) != FALSE;
         }
         return posted;
       }},
      {"TranslateMessage",
       [&] {
         // Translating a key press posts a WM_CHAR, so repeating it makes the same queue grow.
         MSG key = {window, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
         bool translated = true;
         for (int i = 0; i < 64 && translated; i++) {
           translated = TranslateMessage(&key) != FALSE;
         }
         return translated;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    int failures = 0;
    // The failing allocation moves one further each round until a run has fewer allocations than
    // nth. If a run makes three, rounds 1 to 3 each fail one and round 4 finishes untouched. The
    // limit of 100 keeps the loop from running on.
    for (int nth = 1; nth <= 100; nth++) {
      // Empties the queue so that each round begins without the messages the last one posted.
      DropPending();
      bool thrown = false;
      bool worked = false;
      // Armed only around the call under test, so that the allocations of the test's own checks do
      // not count.
      platformallocation::FailAny(nth);
      try {
        worked = c.run();
      } catch (...) {
        thrown = true;
      }
      const bool failed = platformallocation::Failed();
      platformallocation::Stop();
      EXPECT_FALSE(thrown) << "allocation " << nth;
      // No allocation was refused, so this round ran under ordinary conditions: it has to succeed,
      // and the search is over.
      if (!failed) {
        EXPECT_TRUE(worked);
        break;
      }
      ++failures;
    }
    // Without this, a call that never reached the failing allocator would pass in its first round
    // and prove nothing.
    EXPECT_GT(failures, 0) << "the call allocated nothing inside a platform call";
  }
  DropPending();
}
#endif

}  // namespace
