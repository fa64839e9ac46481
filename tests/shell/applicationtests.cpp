/*
 * Drives ApplicationClass and WinMain against a scene and camera that only log their calls, then
 * checks that log, the window and the captured message boxes. A case typically calls Start, posts
 * messages or sets key states, limits the loop through Scene().lastFrame or a closing message,
 * calls Run and compares the whole log. The script behind Scene() is shared with the doubles and
 * outlives a case, so it must be put back before the next start. Stop drains the message queue for
 * the same reason: a leftover message would cost the next loop a pass.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <applicationclass.h>
#include <platformtest/clockseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/headlessseam.h>
#endif
#include <gtest/gtest.h>

#include "failingallocation.h"
#include "ownwindow.h"
#include "scenescript.h"

using scenetest::Call;
using scenetest::Scene;
using Log = std::vector<std::string>;

namespace {

// Turns are compared as text with nine significant digits, so this must be the very float that the
// application passes to Pitch, Yaw and Roll. A neighbouring float prints differently and fails the
// case.
const float Turn = 0.0174532924f;  // one degree, as a float

// Takes and dispatches whatever is queued, as a message loop would.
void DispatchPending() {
  MSG msg;
  // PeekMessageW hands over WM_QUIT like other messages, so a pending quit is swallowed here too,
  // and Stop depends on that. The bound ends the loop if handling messages keeps producing new
  // ones.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The application object with the scene and camera doubles, the keyboard
// state and the message boxes under the test's control. On Linux the
// windows are headless; the Windows build makes real ones.
class Application : public ::testing::Test {
protected:
  // The seams go in before an application exists, because Initialize already places the window by
  // the screen size and starts the timer.
  void SetUp() override {
#ifndef _WIN32
    platformtest::UseHeadlessWindows(1280, 1024);
#endif
    platformtest::CaptureMessageBoxes();
    platformtest::InjectKeyStates();
    // The timer starts with a first argument of 1000000; cases that need it to fail pass 0
    // instead.
    platformtest::FakePerformanceCounter(1000000, 0);
    scenetest::ResetScene();
  }

  void TearDown() override {
    // Runs first, so that the window is destroyed and its messages are drained while the seams it
    // was made under are still in place.
    Stop();
    allocationtest::StopFailingAllocations();
    platformtest::RestoreWindowSeams();
    platformtest::RestorePerformanceCounter();
#ifndef _WIN32
    platformtest::UseDisplayWindows();
#endif
  }

  // A fresh application, initialised, with anything the system queued for
  // the new window already handled.
  void Start() {
    application.reset(new ApplicationClass);
    // A fatal assertion returns from Start only. The case that called it carries on with its next
    // line.
    ASSERT_TRUE(application->Initialize());
    // Run takes one message per pass, so each leftover would add a pass, and with it a frame, to
    // logs that are compared exactly.
    DispatchPending();
    ASSERT_NE(Window(), nullptr);
  }

  // Can be called repeatedly: once the application is gone it only drains the queue and disarms
  // the failing allocation. TearDown relies on this after cases that have stopped by themselves.
  void Stop() {
    if (application) {
      application->Shutdown();
      application.reset();
    }
    // Destroying the window posted a quit message; it must not reach the
    // next case.
    DispatchPending();
    allocationtest::StopFailingAllocations();
  }

  // The handle is the one the scene double was given in its latest Initialize. It is null from
  // ResetScene until the next start, and after Stop it still holds the old value, which IsWindow
  // then rejects.
  HWND Window() {
    return Scene().window;
  }

  // Goes through the queue, so the handler sees nothing until Run or DispatchPending takes the
  // message. Posting to a destroyed or missing window fails the assertion.
  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    ASSERT_TRUE(PostMessageW(Window(), message, wParam, lParam));
  }
  // The width goes in the low word and the height in the high word, as WM_SIZE carries them: 640 x
  // 480 becomes 0x01E00280.
  void PostSize(int width, int height, WPARAM kind = SIZE_RESTORED) {
    Post(WM_SIZE, kind, MAKELPARAM(width, height));
  }

  // Stays null in the entry point case, where WinMain makes and frees its own object.
  std::unique_ptr<ApplicationClass> application;
};

TEST_F(Application, StartsTheSceneAt800By600InACentredWindow) {
  Start();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600)}));
  EXPECT_EQ(CurrentApplication, application.get());
  // Class name and title are both "Engine".
  EXPECT_EQ(shelltest::OwnWindow(L"Engine", L"Engine"), Window());

  RECT rect;
  ASSERT_TRUE(GetWindowRect(Window(), &rect));
  // The same integer arithmetic as the window's placing: on a 1280 x 1024 screen it gives 240 and
  // 212.
  int x = (GetSystemMetrics(SM_CXSCREEN) - 800) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - 600) / 2;
  EXPECT_EQ(rect.left, x);
  EXPECT_EQ(rect.top, y);
  EXPECT_EQ(rect.right - rect.left, 800);
  EXPECT_EQ(rect.bottom - rect.top, 600);
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"Engine", &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
  EXPECT_EQ(wc.lpfnWndProc, &WndProc);
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_EQ(wc.cbWndExtra, 0);
  EXPECT_EQ(wc.hInstance, GetModuleHandleW(nullptr));
  EXPECT_EQ(wc.hIcon, LoadIconW(nullptr, IDI_WINLOGO));
  // Shows that the two icons have different handles, so that the check above can tell them apart.
  EXPECT_NE(wc.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
  EXPECT_EQ(wc.hIconSm, wc.hIcon);
  EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(wc.hbrBackground, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(wc.lpszMenuName, nullptr);
}

#ifndef _WIN32
// Needs headless windows, because only there can the test choose the screen size.
TEST_F(Application, CentresOnAnyScreenTruncatingTowardZero) {
  struct Case {
    int screenWidth, screenHeight;
    LONG x, y;
  };
  // 640 x 480 gives (640 - 800) / 2 = -80 and (480 - 600) / 2 = -60, so the window starts off the
  // screen. 797 x 597 tells truncation from rounding down: -3 / 2 is -1, where a shift would give
  // -2.
  const Case cases[] = {
      {1280, 1024, 240, 212}, {1920, 1080, 560, 240},
      {640, 480, -80, -60},  // smaller than the window
      {799, 599, 0, 0},      // -1 / 2 is 0
      {797, 597, -1, -1},     {801, 601, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "screen " << c.screenWidth << " x " << c.screenHeight);
    // Must come before Start, since the position is worked out while the window is made.
    platformtest::UseHeadlessWindows(c.screenWidth, c.screenHeight);
    scenetest::ResetScene();
    Start();
    RECT rect;
    ASSERT_TRUE(GetWindowRect(Window(), &rect));
    EXPECT_EQ(rect.left, c.x);
    EXPECT_EQ(rect.top, c.y);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    // The scene is built for the window's outer size, whatever the screen.
    EXPECT_EQ(Scene().log.front(), Call("Initialize", 800, 600));
    Stop();
  }
}
#endif

// The window sends size messages while it is made and first shown, before
// the scene exists: they reach the handler, which must leave them alone.
TEST_F(Application, SizesBeforeTheSceneExistsAreIgnored) {
  Start();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600)}));
  // The same handler rebuilds the scene once it exists.
  PostSize(640, 480);
  // The pass that takes the size rebuilds the scene and then runs the one frame, whose false
  // result ends Run.
  Scene().lastFrame = 1;
  application->Run();
  EXPECT_EQ(Scene().log,
            (Log{Call("Initialize", 800, 600), Call("Initialize", 640, 480), "Frame"}));
}

// Four messages give four frames. lastFrame keeps its default of 50, so it is the quit message and
// not a failed frame that ends the loop. A maximised size rebuilds just as a restored one does.
TEST_F(Application, TakesOneMessagePerPassWithAFrameAfterEach) {
  Start();
  PostSize(640, 480);
  PostSize(320, 240, SIZE_MAXIMIZED);
  PostSize(100, 50);
  Post(WM_CLOSE);
  application->Run();
  EXPECT_EQ(Scene().log, (Log{
                             Call("Initialize", 800, 600),
                             Call("Initialize", 640, 480),
                             "Frame",
                             Call("Initialize", 320, 240),
                             "Frame",
                             Call("Initialize", 100, 50),
                             "Frame",
                             // the pass that took WM_CLOSE; the quit pass runs none
                             "Frame",
                         }));
}

TEST_F(Application, PassesWithoutAMessageRunFramesUntilOneFails) {
  Start();
  // Frame returns frame < lastFrame, so frames 1 and 2 return true and the third returns false,
  // which ends Run.
  Scene().lastFrame = 3;
  application->Run();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), "Frame", "Frame", "Frame"}));
  // A failed frame ends the loop but leaves the window standing until Shutdown.
  EXPECT_TRUE(IsWindow(Window()));
}

TEST_F(Application, CloseAndDestroyEndTheLoopWithoutAFrameAfterTheQuit) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"WM_CLOSE", WM_CLOSE, 0},
      {"WM_DESTROY", WM_DESTROY, 0},
      // What the window manager's close button sends; DefWindowProcW makes
      // WM_CLOSE of it.
      {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenetest::ResetScene();
    Start();
    Post(c.message, c.wParam);
    application->Run();
    // The one frame belongs to the pass that took the message. The quit it caused is taken in the
    // next pass, which ends before its frame.
    EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), "Frame"}));
    // Closing does not destroy the window; Shutdown does.
    HWND window = Window();
    EXPECT_TRUE(IsWindow(window));
    Stop();
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(Application, EscapeEndsTheFrameBeforeAnyCameraCallTimerStepOrRender) {
  Start();
  // These are the codes of W, S, A, D, Q, E, Z, X, C and R. With every camera key held, a frame
  // that got past the Escape check would leave camera calls in the log.
  for (int key : {0x57, 0x53, 0x41, 0x44, 0x51, 0x45, 0x5A, 0x58, 0x43, 0x52}) {
    platformtest::SetKeyState(key, static_cast<SHORT>(0x8000));
  }
  // Read after Start, so that only queries made by the loop can change it.
  int counterQueries = platformtest::PerformanceCounterQueries();
  Post(WM_KEYDOWN, VK_ESCAPE, 1);
  application->Run();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600)}));
  EXPECT_EQ(platformtest::PerformanceCounterQueries(), counterQueries);
}

TEST_F(Application, EscapeCountsOnlyFromTheWindowsKeyMessages) {
  Start();
  // Down on the keyboard as a whole, but the window never heard of it.
  platformtest::SetKeyState(VK_ESCAPE, static_cast<SHORT>(0x8000));
  Scene().lastFrame = 2;
  application->Run();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), "Frame", "Frame"}));

  // A key-up clears it again.
  Stop();
  scenetest::ResetScene();
  Start();
  Post(WM_KEYDOWN, VK_ESCAPE, 1);
  // Key-up messages carry the previous-state and transition bits, 30 and 31, next to a repeat
  // count of 1.
  Post(WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
  // Both messages must be handled before Run. The loop takes one per pass, so the frame after the
  // key-down would end it before the key-up was seen.
  DispatchPending();
  Scene().lastFrame = 2;
  application->Run();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), "Frame", "Frame"}));
}

TEST_F(Application, KeysMoveTheCameraInTableOrderEachFrame) {
  const std::string walkBack = Call("Walk", -0.1f);
  const std::string walkOn = Call("Walk", 0.1f);
  const std::string reset = Call("Reset");
  // R makes two calls, and their order matters to the log: first the reset, then the move to the
  // starting place.
  const std::string place = Call("SetPosition", 0.0f, 0.0f, -10.0f);
  struct Key {
    int code;
    SHORT state;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int frames;
    Log calls;  // per frame
  };
  const SHORT down = static_cast<SHORT>(0x8000);
  // Several cases list their keys out of the expected order, such as S before W, so that the order
  // in the log can only come from the application and not from the order in which the keys were
  // set.
  const Case cases[] = {
      {"none", {}, 1, {}},
      {"W walks backwards", {{'W', down}}, 1, {walkBack}},
      {"S walks forwards", {{'S', down}}, 1, {walkOn}},
      {"A", {{'A', down}}, 1, {Call("Strafe", -0.1f)}},
      {"D", {{'D', down}}, 1, {Call("Strafe", 0.1f)}},
      {"Q", {{'Q', down}}, 1, {Call("Fly", -0.1f)}},
      {"E", {{'E', down}}, 1, {Call("Fly", 0.1f)}},
      {"Z", {{'Z', down}}, 1, {Call("Pitch", Turn)}},
      {"X", {{'X', down}}, 1, {Call("Yaw", Turn)}},
      {"C", {{'C', down}}, 1, {Call("Roll", Turn)}},
      {"R", {{'R', down}}, 1, {reset, place}},
      {"W and S together", {{'S', down}, {'W', down}}, 1, {walkBack, walkOn}},
      {"R after the moves",
       {{'R', down}, {'Z', down}, {'W', down}},
       1,
       {walkBack, Call("Pitch", Turn), reset, place}},
      {"every key",
       {{'C', down},
        {'X', down},
        {'Z', down},
        {'E', down},
        {'Q', down},
        {'D', down},
        {'A', down},
        {'S', down},
        {'W', down},
        {'R', down}},
       1,
       {walkBack, walkOn, Call("Strafe", -0.1f), Call("Strafe", 0.1f), Call("Fly", -0.1f),
        Call("Fly", 0.1f), Call("Pitch", Turn), Call("Yaw", Turn), Call("Roll", Turn), reset,
        place}},
      {"R held resets every frame", {{'R', down}}, 3, {reset, place}},
      {"down and pressed since the last query", {{'W', static_cast<SHORT>(0x8001)}}, 1, {walkBack}},
      // The low bit alone says the key went down at some time, not that it is down.
      {"pressed since the last query only", {{'W', 0x0001}}, 1, {}},
      {"another key", {{'F', down}, {VK_UP, down}}, 1, {}},
  };
  // One application runs the loop once per case: windows are slow to make
  // and destroy on some systems.
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The application keeps running between cases, so only the per-run fields are cleared;
    // ResetScene would also drop its window handle and its count of Initialize calls. frameCalls
    // must go back to 0, because Frame compares it with lastFrame and records the counter queries
    // only in frame 1.
    Scene().log.clear();
    Scene().frameCalls = 0;
    Scene().counterQueriesAtFirstFrame = -1;
    // Starts the case with no key down, so that the keys of the case before do not carry over.
    platformtest::InjectKeyStates();
    for (const Key& key : c.keys) {
      platformtest::SetKeyState(key.code, key.state);
    }
    Scene().lastFrame = c.frames;
    int counterQueries = platformtest::PerformanceCounterQueries();
    application->Run();

    // Repeats the case's calls for each frame: R held for three frames expects Reset, SetPosition
    // and Frame three times over, nine entries in all.
    Log expected;
    for (int frame = 0; frame < c.frames; frame++) {
      expected.insert(expected.end(), c.calls.begin(), c.calls.end());
      expected.push_back("Frame");
    }
    EXPECT_EQ(Scene().log, expected);
    // The timer steps after the keys and before the render.
    EXPECT_EQ(Scene().counterQueriesAtFirstFrame, counterQueries + 1);
  }
}

TEST_F(Application, MovesFollowTheKeyboardNotTheWindowsKeyMessages) {
  // The injected keyboard reports W as up throughout, so only the posted message could move the
  // camera. Escape follows the opposite rule and is taken from the messages.
  Start();
  Post(WM_KEYDOWN, 'W', 1);
  Scene().lastFrame = 2;
  application->Run();
  // The key message takes a pass (and its character another), moving nothing.
  for (const std::string& entry : Scene().log) {
    EXPECT_EQ(entry.find("Walk"), std::string::npos) << entry;
  }
}

TEST_F(Application, ZeroSizesKeepTheSceneAndTheFramesGoingOn) {
  struct Case {
    int width, height;
    WPARAM kind;
  };
  // One zero side is enough, even when the message says the window was restored and not minimised.
  const Case cases[] = {
      {0, 0, SIZE_MINIMIZED},
      {0, 300, SIZE_RESTORED},
      {300, 0, SIZE_RESTORED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    scenetest::ResetScene();
    Start();
    // The action posts nothing, as no wait is expected here; a loop that did wait would show in
    // WaitMessageCalls.
    platformtest::OnWaitMessage([] {});
    PostSize(c.width, c.height, c.kind);
    Scene().lastFrame = 2;
    application->Run();
    EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), "Frame", "Frame"}));
    EXPECT_EQ(platformtest::WaitMessageCalls(), 0);
    Stop();
  }
}

TEST_F(Application, AfterAFailedRebuildNoFrameRunsUntilARebuildSucceeds) {
  Start();
  // Initialize call 1 is the start, so 2 and 3 are the first two rebuilds.
  Scene().failingInitializes = {2, 3};
  PostSize(640, 480);
  // Each time the loop waits, the next size arrives.
  int waits = 0;
  // The first wait posts 601 x 401, which fails as call 3. The second posts 602 x 402, which
  // succeeds, and frames begin again without a third wait.
  platformtest::OnWaitMessage([this, &waits] {
    waits++;
    PostSize(600 + waits, 400 + waits);
  });
  Scene().lastFrame = 2;
  application->Run();
  EXPECT_EQ(Scene().log, (Log{
                             Call("Initialize", 800, 600),
                             Call("Initialize", 640, 480),  // fails
                             Call("Initialize", 601, 401),  // fails
                             Call("Initialize", 602, 402),
                             "Frame",
                             "Frame",
                         }));
  EXPECT_EQ(platformtest::WaitMessageCalls(), 2);
  // The script has no failure message, so the double shows no box, and the application must not
  // add one of its own for a failed rebuild.
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
}

// A failed build's message box runs a message loop of its own while it
// waits for its answer, and the window can be resized meanwhile. The sizes
// wait for the running build, and the latest of them is built once after it.
TEST_F(Application, SizesThatArriveDuringABuildAreBuiltOnceAtTheLatestAfterIt) {
  struct Case {
    const char* name;
    bool atStart;
    std::set<int> failing;
    Log expected;
  };
  const Case cases[] = {
      {"a failed rebuild",
       false,
       {2},
       {Call("Initialize", 800, 600), Call("Initialize", 640, 480), Call("Initialize", 720, 540),
        "Frame"}},
      {"the failed start",
       true,
       {1},
       {Call("Initialize", 800, 600), Call("Initialize", 720, 540), "Frame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenetest::ResetScene();
    // Each case counts its own boxes at the end, so the list has to start empty.
    platformtest::CaptureMessageBoxes();
    Scene().failingInitializes = c.failing;
    Scene().failureMessage = L"The scene could not be built.";
    platformtest::OnMessageBox([this] {
      // Unhooks itself first, so that only one box posts the two sizes.
      platformtest::OnMessageBox(nullptr);
      PostSize(700, 500);
      PostSize(720, 540, SIZE_MAXIMIZED);
      // Plays the part of the box's own message loop: both sizes reach the handler while
      // Initialize has not returned. 700 x 500 is overtaken by 720 x 540 and must never appear in
      // the log.
      DispatchPending();
    });
    // The remembered size must be built without waiting for another message. If the loop waits
    // after all, the quit ends it instead of letting the case hang.
    platformtest::OnWaitMessage([] {
      ADD_FAILURE() << "waiting for a size after the build";
      PostQuitMessage(0);
    });
    // Initialize must report success even in the case whose first build fails, because a newer
    // size arrived during that build.
    Start();
    if (!c.atStart) {
      PostSize(640, 480);
    }
    Scene().lastFrame = 1;
    application->Run();
    EXPECT_EQ(Scene().log, c.expected);
    // The handler must only note a size while a build is running; building at once would re-enter
    // Initialize and be counted here.
    EXPECT_EQ(Scene().nestedInitializes, 0);
    EXPECT_EQ(platformtest::CapturedMessageBoxes().size(), 1u);
    platformtest::OnMessageBox(nullptr);
    Stop();
  }
}

// Waiting while messages are still queued could sleep on them; the loop
// waits only when a pass found the queue empty.
TEST_F(Application, AfterAFailedRebuildQueuedMessagesAreTakenWithoutWaiting) {
  Start();
  Scene().failingInitializes = {2};
  platformtest::OnWaitMessage([] {});
  // Two messages that build nothing lie between the failed size and the next one. With no built
  // scene their passes run no frame, and since the queue is not empty they must not wait either.
  PostSize(640, 480);
  Post(WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u));
  Post(WM_USER);
  PostSize(700, 500);
  Scene().lastFrame = 1;
  application->Run();
  EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), Call("Initialize", 640, 480),
                              Call("Initialize", 700, 500), "Frame"}));
  EXPECT_EQ(platformtest::WaitMessageCalls(), 0);
}

TEST_F(Application, AfterAFailedRebuildEscapeAndCloseStillEnd) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"Escape", WM_KEYDOWN, VK_ESCAPE},
      {"WM_CLOSE", WM_CLOSE, 0},
      {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenetest::ResetScene();
    Start();
    Scene().failingInitializes = {2};
    PostSize(640, 480);
    UINT message = c.message;
    WPARAM wParam = c.wParam;
    platformtest::OnWaitMessage([this, message, wParam] {
      // The count already includes the wait that is running, so 1 means the first wait.
      if (platformtest::WaitMessageCalls() == 1) {
        Post(message, wParam, 1);
      } else {
        // The message did not end it: stop the loop rather than hang.
        ADD_FAILURE() << "still waiting after the message";
        PostQuitMessage(0);
      }
    });
    application->Run();
    EXPECT_EQ(Scene().log, (Log{Call("Initialize", 800, 600), Call("Initialize", 640, 480)}));
    EXPECT_EQ(platformtest::WaitMessageCalls(), 1);
    Stop();
  }
}

TEST_F(Application, ShutdownAfterEveryKindOfFailedStart) {
  struct Case {
    const char* name;
    // Counts the nothrow allocations inside Initialize: 1 is the keyboard table, 2 the scene and 3
    // the timer.
    int failingAllocation;  // 0: none
    bool sceneFails;
    bool timerFails;
    // True when the scene's Initialize was reached, even if it failed. Shutdown must then be
    // passed on to the scene.
    bool sceneBuilt;
  };
  const Case cases[] = {
      {"keyboard table not allocated", 1, false, false, false},
      {"scene not allocated", 2, false, false, false},
      {"timer not allocated", 3, false, false, true},
      {"scene fails", 0, true, false, true},
      {"timer fails", 0, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenetest::ResetScene();
    platformtest::CaptureMessageBoxes();
    if (c.timerFails) {
      platformtest::FakePerformanceCounter(0, 0);
    } else {
      platformtest::FakePerformanceCounter(1000000, 0);
    }
    if (c.sceneFails) {
      Scene().failingInitializes = {1};
    }
    application.reset(new ApplicationClass);
    if (c.failingAllocation != 0) {
      // Armed after the application object is made, so that the count starts with Initialize.
      allocationtest::FailNothrowAllocation(c.failingAllocation);
    }
    EXPECT_FALSE(application->Initialize());
    allocationtest::StopFailingAllocations();
    // Looked up by class and title, because Scene().window is still null in the cases that fail
    // before the scene is initialised. The window itself exists in every case, so it is made
    // before the first of these allocations.
    HWND window = shelltest::OwnWindow(L"Engine", L"Engine");
    ASSERT_NE(window, nullptr);

    std::vector<platformtest::CapturedMessageBox> boxes = platformtest::CapturedMessageBoxes();
    if (c.timerFails) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].owner, window);
      EXPECT_EQ(boxes[0].text, L"Could not initialize the Timer object.");
      EXPECT_EQ(boxes[0].caption, L"Error");
      EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK));
    } else {
      // A failed scene reports its own trouble, and this double has no message set, so the
      // application must stay silent for everything but the timer.
      EXPECT_TRUE(boxes.empty());
    }

    application->Shutdown();
    if (c.sceneBuilt) {
      ASSERT_FALSE(Scene().log.empty());
      EXPECT_EQ(Scene().log.back(), Call("Shutdown"));
      // The scene goes before the window it draws into.
      EXPECT_TRUE(Scene().windowAliveAtShutdown);
    } else {
      EXPECT_TRUE(Scene().log.empty());
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(shelltest::OwnWindow(L"Engine", nullptr), nullptr);
    EXPECT_EQ(CurrentApplication, nullptr);
    // Already unregistered.
    EXPECT_FALSE(UnregisterClassW(L"Engine", GetModuleHandleW(nullptr)));

    // Safe a second time.
    size_t logged = Scene().log.size();
    application->Shutdown();
    EXPECT_EQ(Scene().log.size(), logged);
    // Shutdown is called a third time here, since the application object still exists.
    Stop();
  }
}

TEST_F(Application, ShutdownReleasesTheSceneThenTheWindow) {
  Start();
  HWND window = Window();
  Scene().lastFrame = 1;
  application->Run();
  application->Shutdown();
  EXPECT_EQ(Scene().log.back(), Call("Shutdown"));
  EXPECT_TRUE(Scene().windowAliveAtShutdown);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CurrentApplication, nullptr);
  // The class was already unregistered by Shutdown, so another attempt has to fail.
  EXPECT_FALSE(UnregisterClassW(L"Engine", GetModuleHandleW(nullptr)));
}

// The entry point returns 0 however the program ends.
TEST_F(Application, EntryPointReturnsZeroInEveryCase) {
  struct Case {
    const char* name;
    int failingAllocation;
    bool sceneFails;
    bool timerFails;
    int rebuildFails;  // the Initialize call that fails after the start
    UINT ending;       // posted in the first frame or wait
    WPARAM endingParam;
  };
  const Case cases[] = {
      {"Escape", 0, false, false, 0, WM_KEYDOWN, VK_ESCAPE},
      {"closed", 0, false, false, 0, WM_SYSCOMMAND, SC_CLOSE},
      {"failed frame", 0, false, false, 0, 0, 0},
      {"no application object", 1, false, false, 0, 0, 0},
      {"scene fails", 0, true, false, 0, 0, 0},
      {"timer fails", 0, false, true, 0, 0, 0},
      {"rebuild fails, then closed", 0, false, false, 2, WM_CLOSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenetest::ResetScene();
    platformtest::FakePerformanceCounter(c.timerFails ? 0 : 1000000, 0);
    if (c.sceneFails) {
      Scene().failingInitializes = {1};
    }
    if (c.rebuildFails != 0) {
      Scene().failingInitializes = {c.rebuildFails};
    }
    UINT ending = c.ending;
    WPARAM endingParam = c.endingParam;
    bool rebuild = c.rebuildFails != 0;
    // With nothing to post, the third frame fails and ends the program. Otherwise 50 is only a
    // guard, and the posted message must end it first.
    Scene().lastFrame = ending == 0 ? 3 : 50;
    // In the rebuild case the first frame posts a size, whose Initialize is call 2 and fails. No
    // frame follows, so the closing message has to come from the wait action below.
    Scene().onFrame = [ending, endingParam, rebuild](int frame) {
      if (frame == 1 && rebuild) {
        PostMessageW(Scene().window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
      } else if (frame == 1 && ending != 0) {
        PostMessageW(Scene().window, ending, endingParam, 1);
      }
    };
    platformtest::OnWaitMessage(
        [ending, endingParam] { PostMessageW(Scene().window, ending, endingParam, 1); });
    if (c.failingAllocation != 0) {
      // WinMain allocates the application object with nothrow new, and that is the first
      // allocation counted, so 1 stops the program before it has a window or a scene.
      allocationtest::FailNothrowAllocation(c.failingAllocation);
    }
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
    allocationtest::StopFailingAllocations();
    EXPECT_EQ(shelltest::OwnWindow(L"Engine", nullptr), nullptr);
    EXPECT_EQ(CurrentApplication, nullptr);
    if (c.failingAllocation == 1) {
      EXPECT_TRUE(Scene().log.empty());
    } else {
      // Whatever ended the program, the scene's shutdown has to be the last thing it heard.
      EXPECT_EQ(Scene().log.back(), Call("Shutdown"));
    }
    // A quit message left by the destroyed window would end the next case's loop too early.
    DispatchPending();
  }
}

}  // namespace
