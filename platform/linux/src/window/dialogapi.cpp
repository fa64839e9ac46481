// Message boxes, debugger output and the asynchronous key state.

#include <windows.h>

#include "common/platformcall.h"
#include "debugtext.h"
#include "keyboardstate.h"
#include "messageboxes.h"
#include "videosystem.h"

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // 0 is MessageBoxW's failure.
  return Guarded(0, [&] { return MessageBoxes::Show(owner, text, caption, type); });
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  Guarded(false, [&] {
    DebugText::Write(text);
    return true;
  });
}

SHORT WINAPI GetAsyncKeyState(int key) {
  return KeyboardState::Query(key, VideoSystem::Available());
}
