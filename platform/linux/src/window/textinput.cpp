/*
 * Finds the window an SDL text event belongs to and posts its text to the message queue one UTF-16
 * unit at a time, in order, so the procedure gets it later; text for an unknown window is dropped.
 */
#include "textinput.h"

#include <string>

#include <windows.h>

#include "common/widestring.h"
#include "messagequeue.h"
#include "videosystem.h"
#include "windowobject.h"

void TextInput::Translate(const SDL_TextInputEvent& text) {
  WindowObject* window = WindowObject::FromSdlId(text.windowID);
  if (window == nullptr) {
    return;
  }
  const std::wstring characters = WideFromUtf8(text.text);
  for (wchar_t character : characters) {
    const char32_t code = static_cast<char32_t>(character);
    // One key stroke, as the key-down that typed it.
    const LPARAM lParam = 1;
    if (code < 0x10000) {
      MessageQueue::Instance().Post(window->Handle(), WM_CHAR, code, lParam);
    } else {
      // U+1F600 leaves 0xF600, posted as 0xD83D and then 0xDE00.
      const char32_t rest = code - 0x10000;
      MessageQueue::Instance().Post(window->Handle(), WM_CHAR, 0xD800 + (rest >> 10), lParam);
      MessageQueue::Instance().Post(window->Handle(), WM_CHAR, 0xDC00 + (rest & 0x3FF), lParam);
    }
  }
}

bool TextInput::Active() {
  return VideoSystem::Available() && SDL_IsTextInputActive() == SDL_TRUE;
}
