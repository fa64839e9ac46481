#include "windowseam.h"

#include <string>

// Calls to user32 and kernel32 functions go through their import pointers
// (__imp_<name>). Defining those pointers here keeps the linker from taking
// the system's, so every message box, debugger string, key-state query and
// wait in the test executable comes through the functions below, which pass
// it on to the system unless the seam takes it.

namespace {

typedef int(WINAPI* MessageBoxFunction)(HWND, LPCWSTR, LPCWSTR, UINT);
typedef int(WINAPI* MessageBoxAFunction)(HWND, LPCSTR, LPCSTR, UINT);
typedef void(WINAPI* DebugStringFunction)(LPCWSTR);
typedef void(WINAPI* DebugStringAFunction)(LPCSTR);
typedef SHORT(WINAPI* KeyStateFunction)(int);
typedef BOOL(WINAPI* WaitFunction)();

template <typename Function>
Function System(const wchar_t* module, const char* name) {
  FARPROC function = GetProcAddress(LoadLibraryW(module), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

int WINAPI SeamMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  int answer = 0;
  if (WindowSeam::TakeMessageBox(owner, text, caption, type, answer)) {
    return answer;
  }
  static MessageBoxFunction real = System<MessageBoxFunction>(L"user32.dll", "MessageBoxW");
  return real(owner, text, caption, type);
}

// The ANSI forms' texts, in the process's code page, as the seam keeps them.
std::wstring Wide(LPCSTR text) {
  if (text == nullptr) {
    return std::wstring();
  }
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}

int WINAPI SeamMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  int answer = 0;
  if (WindowSeam::TakeMessageBox(owner, Wide(text).c_str(), Wide(caption).c_str(), type, answer)) {
    return answer;
  }
  static MessageBoxAFunction real = System<MessageBoxAFunction>(L"user32.dll", "MessageBoxA");
  return real(owner, text, caption, type);
}

void WINAPI SeamOutputDebugStringA(LPCSTR text) {
  if (WindowSeam::TakeDebugOutput(Wide(text).c_str())) {
    return;
  }
  static DebugStringAFunction real =
      System<DebugStringAFunction>(L"kernel32.dll", "OutputDebugStringA");
  real(text);
}

void WINAPI SeamOutputDebugStringW(LPCWSTR text) {
  if (WindowSeam::TakeDebugOutput(text)) {
    return;
  }
  static DebugStringFunction real =
      System<DebugStringFunction>(L"kernel32.dll", "OutputDebugStringW");
  real(text);
}

SHORT WINAPI SeamGetAsyncKeyState(int key) {
  SHORT state = 0;
  if (WindowSeam::AnswerKeyState(key, state)) {
    return state;
  }
  static KeyStateFunction real = System<KeyStateFunction>(L"user32.dll", "GetAsyncKeyState");
  return real(key);
}

BOOL WINAPI SeamWaitMessage() {
  WindowSeam::BeforeWait();
  static WaitFunction real = System<WaitFunction>(L"user32.dll", "WaitMessage");
  return real();
}

}  // namespace

extern "C" {
MessageBoxFunction __imp_MessageBoxW = SeamMessageBoxW;
MessageBoxAFunction __imp_MessageBoxA = SeamMessageBoxA;
DebugStringAFunction __imp_OutputDebugStringA = SeamOutputDebugStringA;
DebugStringFunction __imp_OutputDebugStringW = SeamOutputDebugStringW;
KeyStateFunction __imp_GetAsyncKeyState = SeamGetAsyncKeyState;
WaitFunction __imp_WaitMessage = SeamWaitMessage;
}

void WindowSeam::Install() {
  // The import pointers above are in place from the start.
}
