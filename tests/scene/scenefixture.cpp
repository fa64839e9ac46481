/*
 * Builds the surroundings of each scene test and takes them down in the order the checks need:
 * captures start before the window is made, the scene is emptied before live objects are counted,
 * and the seams are restored last.
 */
#include "scenefixture.h"

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#endif

#include "capturedboxes.h"
#include "testwindow.h"
#include "viewerdisplay.h"

namespace {

const wchar_t* const ClassName = L"SceneTest";

}  // namespace

std::wstring ErrorBox(const wchar_t* message) {
  return std::wstring(L"Error: ") + message;
}

void SceneTest::SetUp() {
#ifndef _WIN32
  UseHeadlessViewerDisplay();
  platformtest::ClearFaults();
  // The baseline for TearDown, taken before the scene has built anything.
  liveAtStart = platformtest::LiveObjectCount();
#endif
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();

  window = MakeTestWindow(ClassName, 800, 600);
  ASSERT_NE(window, nullptr);

  ASSERT_NO_FATAL_FAILURE(sources.Enter("engine-scenetests"));
}

void SceneTest::TearDown() {
  // The graphics member outlives TearDown, so without this call a scene still built would count as
  // left behind below.
  graphics.Shutdown();
#ifndef _WIN32
  platformtest::ClearFaults();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "objects left by the scene";
#endif

  sources.Leave();

  DestroyTestWindow(window, ClassName);
  platformtest::StopCapturingTraces();
  platformtest::RestoreWindowSeams();
#ifndef _WIN32
  platformtest::UseRealDisplay();
  platformtest::UseDisplayWindows();
#endif
}

std::vector<std::wstring> SceneTest::Boxes() const {
  return CapturedBoxesOf(window);
}

void SceneTest::ClearCaptures() {
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();
}

void SceneTest::RemoveSource(const std::string& name) {
  ASSERT_TRUE(std::filesystem::remove(name)) << name;
}

void SceneTest::RestoreSource(const std::string& name) {
  sources.Restore(name);
}
