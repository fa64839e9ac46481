#include "windowseam.h"

#include <platformtest/keyboardseam.h>

#include "../../linux/src/window/debugtext.h"
#include "../../linux/src/window/keyboardstate.h"
#include "../../linux/src/window/messageboxes.h"
#include "../../linux/src/window/messagequeue.h"

void WindowSeam::Install() {
  MessageBoxes::SetCatcher(WindowSeam::TakeMessageBox);
  DebugText::SetCatcher(WindowSeam::TakeDebugOutput);
  KeyboardState::SetAnswer(WindowSeam::AnswerKeyState);
  MessageQueue::SetWaitHook(WindowSeam::BeforeWait);
}

namespace platformtest {

int KeyboardReads() {
  return KeyboardState::Reads();
}

}  // namespace platformtest
