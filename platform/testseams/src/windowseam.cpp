/*
 * Keeps one Seam of switches, captured values and actions: the platformtest functions set it, and
 * the WindowSeam functions consult it when a platform call arrives. Starting a capture installs
 * the routing, turns its switch on and empties the earlier captures.
 */
#include "windowseam.h"

#include <map>

#include <platformtest/windowseam.h>

namespace {

struct Seam {
  bool capturingBoxes = false;
  std::vector<platformtest::CapturedMessageBox> boxes;
  std::function<void()> boxAction;
  bool capturingDebug = false;
  std::wstring debug;
  bool injectingKeys = false;
  std::map<int, SHORT> keys;
  std::function<void()> waitAction;
  int waits = 0;
};

Seam seam;

}  // namespace

bool WindowSeam::TakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int& answer) {
  if (!seam.capturingBoxes) {
    return false;
  }
  platformtest::CapturedMessageBox box;
  box.owner = owner;
  box.text = text != nullptr ? text : L"";
  box.caption = caption != nullptr ? caption : L"";
  box.style = type;
  // Stored before the action runs, so the action already finds this box in CapturedMessageBoxes.
  seam.boxes.push_back(box);
  if (seam.boxAction) {
    // A copy: the action may replace itself.
    std::function<void()> action = seam.boxAction;
    action();
  }
  // A captured box is answered with IDOK whatever buttons its style asks for.
  answer = IDOK;
  return true;
}

bool WindowSeam::TakeDebugOutput(LPCWSTR text) {
  if (!seam.capturingDebug) {
    return false;
  }
  if (text != nullptr) {
    seam.debug += text;
  }
  return true;
}

bool WindowSeam::AnswerKeyState(int key, SHORT& state) {
  if (!seam.injectingKeys) {
    return false;
  }
  auto found = seam.keys.find(key);
  // While keys are injected, one that was not set reads as 0.
  state = found != seam.keys.end() ? found->second : 0;
  return true;
}

// Has no switch: a wait is counted even when no action is set.
void WindowSeam::BeforeWait() {
  seam.waits++;
  if (seam.waitAction) {
    // A copy: the action may replace itself.
    std::function<void()> action = seam.waitAction;
    action();
  }
}

namespace platformtest {

void CaptureMessageBoxes() {
  WindowSeam::Install();
  seam.capturingBoxes = true;
  seam.boxes.clear();
}

std::vector<CapturedMessageBox> CapturedMessageBoxes() {
  return seam.boxes;
}

// Runs only while boxes are captured. CaptureMessageBoxes leaves the action alone, so either may
// be called first.
void OnMessageBox(std::function<void()> action) {
  seam.boxAction = action;
}

void CaptureDebugOutput() {
  WindowSeam::Install();
  seam.capturingDebug = true;
  seam.debug.clear();
}

std::wstring CapturedDebugOutput() {
  return seam.debug;
}

void InjectKeyStates() {
  WindowSeam::Install();
  seam.injectingKeys = true;
  seam.keys.clear();
}

void SetKeyState(int key, SHORT state) {
  // InjectKeyStates empties this map, so call it before setting keys.
  seam.keys[key] = state;
}

void OnWaitMessage(std::function<void()> action) {
  WindowSeam::Install();
  seam.waitAction = action;
  seam.waits = 0;
}

int WaitMessageCalls() {
  return seam.waits;
}

void RestoreWindowSeams() {
  // Drops switches, captures, actions and the wait count together; the routing stays installed.
  seam = Seam();
}

}  // namespace platformtest
