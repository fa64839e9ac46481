// Message boxes, debugger output and the asynchronous key state.

#include <windows.h>

#include "debugtext.h"
#include "keyboardstate.h"
#include "messageboxes.h"

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxes::Show(owner, text, caption, type);
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  DebugText::Write(text);
}

SHORT WINAPI GetAsyncKeyState(int key) {
  return KeyboardState::Query(key);
}
