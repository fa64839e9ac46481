// The ANSI forms of the window layer's calls: their texts are the program's
// narrow strings, taken as UTF-8 (the locale's code page on Linux), and each
// call converts them, as a platform call of its own, and makes the wide
// call (which enters on its own: it may run the program's procedure).

#include <string>

#include <windows.h>

#include "common/platformcall.h"
#include "common/widestring.h"

namespace {

// A resource or atom number passed where a name may be (below 0x10000).
bool IsNumber(const void* name) {
  // Null is below the limit as well, which is why FindWindowA tests for null before asking.
  return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

// text converted into *wide; false when memory runs out.
bool Widen(LPCSTR text, std::wstring* wide) {
  // The first argument is the answer when the conversion fails, so true comes back only with *wide
  // filled.
  return Guarded(false, [&] {
    *wide = WideFromUtf8(text);
    return true;
  });
}

// A name as the wide call takes it: numbers pass as they are.
class WideName {
public:
  // Members are initialised in the order they are declared, and made has to stay after text: Widen
  // writes into text, which must be constructed by then. A number skips the conversion and counts
  // as made.
  explicit WideName(LPCSTR name)
      : number(IsNumber(name)), source(name), made(number || Widen(name, &text)) {}
  // Null when memory ran out.
  LPCWSTR Get() const {
    // A number goes on as the same pointer value, 100 as 100. For a name the pointer leads into
    // text, so this object must outlive the call that uses it.
    return number ? reinterpret_cast<LPCWSTR>(source) : made ? text.c_str() : nullptr;
  }
  bool Numbered() const { return number; }
  bool Made() const { return made; }

private:
  bool number;
  // Borrowed from the caller, not copied.
  LPCSTR source;
  std::wstring text;
  bool made;
};

// Gathers the fields the narrow and wide structures share. Both name pointers stay null from the
// zeroing, and the caller fills in what it has.
WNDCLASSEXW WideClass(UINT style, WNDPROC procedure, int classExtra, int windowExtra,
                      HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                      HICON smallIcon) {
  WNDCLASSEXW wide = {};
  wide.cbSize = sizeof(WNDCLASSEXW);
  wide.style = style;
  wide.lpfnWndProc = procedure;
  wide.cbClsExtra = classExtra;
  wide.cbWndExtra = windowExtra;
  wide.hInstance = instance;
  wide.hIcon = icon;
  wide.hCursor = cursor;
  wide.hbrBackground = background;
  wide.hIconSm = smallIcon;
  return wide;
}

// Classes are found by name here: a class named by its atom is not found.
ATOM RegisterNamed(WNDCLASSEXW wide, LPCSTR name) {
  if (name == nullptr || IsNumber(name)) {
    return 0;
  }
  std::wstring wideName;
  if (!Widen(name, &wideName)) {
    return 0;
  }
  // wide is this function's own copy, and the pointer put in it holds only until wideName goes at
  // the return.
  wide.lpszClassName = wideName.c_str();
  return RegisterClassExW(&wide);
}

}  // namespace

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr) {
    return 0;
  }
  // The older structure has no small icon, hence the null. Its names are wide already and need no
  // conversion.
  WNDCLASSEXW wide =
      WideClass(windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
                windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon,
                windowClass->hCursor, windowClass->hbrBackground, nullptr);
  wide.lpszMenuName = windowClass->lpszMenuName;
  wide.lpszClassName = windowClass->lpszClassName;
  return RegisterClassExW(&wide);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr) {
    return 0;
  }
  return RegisterNamed(
      WideClass(windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
                windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon,
                windowClass->hCursor, windowClass->hbrBackground, nullptr),
      windowClass->lpszClassName);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // The size tells which structure the caller filled in, so it is compared before the other fields
  // are read.
  if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA)) {
    return 0;
  }
  return RegisterNamed(
      WideClass(windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
                windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon,
                windowClass->hCursor, windowClass->hbrBackground, windowClass->hIconSm),
      windowClass->lpszClassName);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (className == nullptr || IsNumber(className)) {
    return FALSE;
  }
  std::wstring wide;
  // && binds tighter than ?:, so the choice covers both calls, and a failed conversion gives FALSE
  // without reaching UnregisterClassW.
  return Widen(className, &wide) && UnregisterClassW(wide.c_str(), instance) ? TRUE : FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || className == nullptr || IsNumber(className)) {
    return FALSE;
  }
  // The answer lands in a local structure first, so the caller's is untouched when the class is
  // not found.
  WNDCLASSEXW wide = {};
  wide.cbSize = sizeof(wide);
  std::wstring name;
  if (!Widen(className, &name) || !GetClassInfoExW(instance, name.c_str(), &wide)) {
    return FALSE;
  }
  // The caller's size stays; the name asked for is handed back.
  windowClass->style = wide.style;
  windowClass->lpfnWndProc = wide.lpfnWndProc;
  windowClass->cbClsExtra = wide.cbClsExtra;
  windowClass->cbWndExtra = wide.cbWndExtra;
  windowClass->hInstance = wide.hInstance;
  windowClass->hIcon = wide.hIcon;
  windowClass->hCursor = wide.hCursor;
  windowClass->hbrBackground = wide.hbrBackground;
  // The wide menu name has no narrow text to point to, so none is reported.
  windowClass->lpszMenuName = nullptr;
  // This is the caller's own pointer, valid for as long as the caller keeps that string.
  windowClass->lpszClassName = className;
  windowClass->hIconSm = wide.hIconSm;
  return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  // A null className may be wrapped ahead of the test below: it counts as a number, so nothing is
  // converted.
  WideName wideClass(className);
  std::wstring title;
  if (className == nullptr || wideClass.Numbered() || !wideClass.Made() ||
      !Widen(windowName, &title)) {
    return nullptr;
  }
  // The wide call may run the window procedure before it returns; both strings live until then.
  return CreateWindowExW(exStyle, wideClass.Get(), title.c_str(), style, x, y, width, height,
                         parent, menu, instance, param);
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  // Null is allowed here, unlike in CreateWindowExA: it leaves the class out of the search.
  if (className != nullptr && IsNumber(className)) {
    return nullptr;
  }
  std::wstring wideClass, title;
  if (!Widen(className, &wideClass) || !Widen(windowName, &title)) {
    return nullptr;
  }
  // Null has to stay null, since a converted string would be taken as a name to match.
  return FindWindowW(className != nullptr ? wideClass.c_str() : nullptr,
                     windowName != nullptr ? title.c_str() : nullptr);
}

// From here to SendMessageA the parameters go on as they came, so both forms share the wide calls'
// queue and default handling.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  return PeekMessageW(msg, window, filterMin, filterMax, remove);
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  return GetMessageW(msg, window, filterMin, filterMax);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  return DispatchMessageW(msg);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(window, message, wParam, lParam);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::wstring wideText, wideCaption;
  // Both texts are converted before anything is shown; 0 is the failure value, as in MessageBoxW.
  if (!Widen(text, &wideText) || !Widen(caption, &wideCaption)) {
    return 0;
  }
  // Null is passed on as null, so the wide call can tell it from a text that was given.
  return MessageBoxW(owner, text != nullptr ? wideText.c_str() : nullptr,
                     caption != nullptr ? wideCaption.c_str() : nullptr, type);
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) {
    return;
  }
  std::wstring wide;
  // There is no result to report a failure through, so a text that cannot be converted is dropped.
  if (Widen(text, &wide)) {
    OutputDebugStringW(wide.c_str());
  }
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  // The name may be a resource number, which WideName passes through; it also keeps a converted
  // name alive during the load.
  const WideName wide(name);
  return wide.Made() ? LoadIconW(instance, wide.Get()) : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const WideName wide(name);
  return wide.Made() ? LoadCursorW(instance, wide.Get()) : nullptr;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  // Null asks for the program's own module and must reach the wide call as null, not as converted
  // text.
  if (moduleName == nullptr) {
    return GetModuleHandleW(nullptr);
  }
  std::wstring wide;
  return Widen(moduleName, &wide) ? GetModuleHandleW(wide.c_str()) : nullptr;
}
