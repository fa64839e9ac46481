/*
 * Installs WindowSeam's four static functions as the window layer's hooks for message boxes, debug
 * text, key queries and waits. Repeating Install sets the same functions again.
 */
#include "windowseam.h"

#include <platformtest/keyboardseam.h>

#include "window/debugtext.h"
#include "window/keyboardstate.h"
#include "window/messageboxes.h"
#include "window/messagequeue.h"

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
