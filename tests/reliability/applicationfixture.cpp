/*
 * Puts the process into a known state before a test and checks afterwards that nothing was left
 * behind. SetUp takes the live object and validation message counts as a baseline, and TearDown
 * compares against them before it restores the windows and the display. DispatchPending and
 * CountFrames use no fixture state.
 */
#include "applicationfixture.h"

#include <platformtest/displayseam.h>
#include <platformtest/deviceseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/validationseam.h>
#include <platformtest/windowseam.h>

#include "failingallocation.h"
#include "ownwindow.h"
#include "reliabilityreport.h"
#include "viewerdisplay.h"

void ApplicationTest::SetUp() {
  // Without the layer the validation figures would be empty words.
  ASSERT_TRUE(platformtest::ValidationAvailable())
      << "VK_LAYER_KHRONOS_validation is not installed";
  UseHeadlessViewerDisplay();
  platformtest::ClearFaults();
  ClearCaptures();
  platformtest::InjectKeyStates();
  ASSERT_NO_FATAL_FAILURE(sources.Enter("engine-reliability"));
  // Taken last, so that whatever the set-up itself creates belongs to the baseline.
  liveAtStart = platformtest::LiveObjectCount();
  validationAtStart = platformtest::ValidationMessageCount();
}

void ApplicationTest::TearDown() {
  // Faults go first, so that one still armed by a failed test cannot disturb the checks below.
  allocationtest::StopFailingAllocations();
  platformtest::ClearFaults();
  EXPECT_EQ(ApplicationWindow(), nullptr) << "the test left an application running";
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "platform objects left behind";
  const long validation = platformtest::ValidationMessageCount() - validationAtStart;
  EXPECT_EQ(validation, 0) << "messages from the validation layer";
  ReportCount("validation-messages", validation);
  sources.Leave();
  platformtest::StopCapturingTraces();
  platformtest::RestoreWindowSeams();
  platformtest::UseRealDisplay();
  platformtest::UseDisplayWindows();
}

void ApplicationTest::ClearCaptures() {
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();
}

HWND ApplicationTest::ApplicationWindow() {
  return shelltest::OwnWindow(L"Engine", L"Engine");
}

void DispatchPending() {
  MSG msg;
  // The bound ends the loop even if handling a message keeps posting another. PeekMessageW removes
  // a WM_QUIT too, so a later loop on this thread does not see it.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

FrameCounts CountFrames() {
  return FrameCounts{platformtest::PresentCount(), platformtest::DrawIndexedCalls()};
}
