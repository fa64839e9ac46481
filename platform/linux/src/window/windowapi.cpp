// Window classes and windows: the user32 functions, over WindowObject.

#include <windows.h>

#include "common/platformcall.h"
#include "common/platformnew.h"
#include "messagequeue.h"
#include "videosystem.h"
#include "windowclasstable.h"
#include "windowobject.h"

namespace {

// The handle last given to SetFocus, which the next SetFocus returns. DestroyWindow clears it so
// that a dead handle is not handed out.
HWND focusWindow = nullptr;

}  // namespace

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass) {
  static ATOM nextAtom = 0xC000;  // where Windows numbers registered classes
  if (windowClass == nullptr ||
      !Guarded(false, [&] { return WindowClassTable::Instance().Register(*windowClass); })) {
    return 0;
  }
  // The number moves on only after a successful registration: 0xC000, then 0xC001. The table does
  // not store it, so classes are looked up by name and module.
  return nextAtom++;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  // A class in use by a window stays, as on Windows.
  for (WindowObject* window : WindowObject::All()) {
    if (className != nullptr && window->ClassName() == className) {
      return FALSE;
    }
  }
  // The module must match exactly here: a null instance removes only a class registered with null,
  // whereas Find takes null as any module.
  return WindowClassTable::Instance().Unregister(className, instance) ? TRUE : FALSE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass) {
  if (windowClass == nullptr) {
    return FALSE;
  }
  const WNDCLASSEXW* found = WindowClassTable::Instance().Find(className, instance);
  if (found == nullptr) {
    return FALSE;
  }
  // The caller's size stays; the names are not kept, so the one asked for
  // is handed back.
  UINT size = windowClass->cbSize;
  *windowClass = *found;
  windowClass->cbSize = size;
  windowClass->lpszClassName = className;
  return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE instance, LPVOID) {
  // This points into the table's vector, so it holds only until a class is registered or removed.
  // The WindowObject copies the procedure and brush before the procedure first runs and could do
  // either.
  const WNDCLASSEXW* windowClass = WindowClassTable::Instance().Find(className, instance);
  if (windowClass == nullptr) {
    windowClass = WindowClassTable::Instance().Find(className, nullptr);
  }
  if (windowClass == nullptr) {
    return nullptr;
  }
  // CW_USEDEFAULT in x decides for y too, and in width for height. It is the most negative int, so
  // it has to be replaced before the sums below.
  if (x == CW_USEDEFAULT) {
    x = 0;
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  RECT outer = {x, y, x + width, y + height};
  // Made and opened as platform calls; the procedure's messages run as the
  // program's own code.
  WindowObject* window = Guarded<WindowObject*>(nullptr, [&] {
    return new (OrNull)
        WindowObject(className, windowName != nullptr ? windowName : L"", windowClass->lpfnWndProc,
                     style, outer, windowClass->hbrBackground);
  });
  if (window == nullptr) {
    return nullptr;
  }
  // A headless window skips Open and has no SDL window. Otherwise a failure deletes the object
  // directly: the procedure has heard nothing yet, so it gets no destroy messages.
  if (!VideoSystem::Headless() &&
      (!VideoSystem::Available() || !Guarded(false, [&] { return window->Open(); }))) {
    delete window;
    return nullptr;
  }
  HWND handle = window->Handle();
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1. After a refusal the procedure has already
  // run, so DestroyWindow lets it hear the end as well.
  if (!window->Send(WM_NCCREATE, 0, 0) || window->Send(WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // The procedure hears the first size before CreateWindowExW returns.
  window->ReportSize(true);
  // Show reports the size again, but ReportSize drops the repeat when nothing changed.
  if ((style & WS_VISIBLE) != 0) {
    window->Show(SW_SHOW);
  }
  return handle;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return FALSE;
  }
  // The object stays alive and findable during both messages, so the procedure can still use the
  // handle.
  window->Send(WM_DESTROY, 0, 0);
  window->Send(WM_NCDESTROY, 0, 0);
  // A procedure may have destroyed the window itself meanwhile.
  window = WindowObject::FromHandle(handle);
  if (window != nullptr) {
    delete window;
  }
  // This follows the last Send so that messages the procedure posted while being destroyed are
  // covered too.
  MessageQueue::Instance().Forget(handle);
  if (focusWindow == handle) {
    focusWindow = nullptr;
  }
  return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) {
  return WindowObject::FromHandle(handle) != nullptr ? TRUE : FALSE;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  // The list is in creation order, so the oldest match wins; with both names null that is the
  // oldest window of all.
  for (WindowObject* window : WindowObject::All()) {
    if ((className == nullptr || window->ClassName() == className) &&
        (windowName == nullptr || window->Title() == windowName)) {
      return window->Handle();
    }
  }
  return nullptr;
}

BOOL WINAPI ShowWindow(HWND handle, int command) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return FALSE;
  }
  return window->Show(command) ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND handle) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return FALSE;
  }
  // A headless window has nothing to raise, and the call still succeeds.
  if (window->Native() != nullptr) {
    SDL_RaiseWindow(window->Native());
  }
  return TRUE;
}

HWND WINAPI SetFocus(HWND handle) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return nullptr;
  }
  HWND previous = focusWindow;
  // Recorded even for a hidden or headless window, where TakeFocus does nothing.
  focusWindow = handle;
  // Without a window manager nobody else gives the window the keyboard.
  window->TakeFocus();
  return previous;
}

BOOL WINAPI GetClientRect(HWND handle, RECT* rect) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr || rect == nullptr) {
    return FALSE;
  }
  int width = 0, height = 0;
  window->ClientSize(width, height);
  rect->left = 0;
  rect->top = 0;
  rect->right = width;
  rect->bottom = height;
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND handle, RECT* rect) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr || rect == nullptr) {
    return FALSE;
  }
  *rect = window->OuterRect();
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  int width = 0, height = 0;
  // Outside headless mode this may be the call that starts SDL. Both sizes stay 0 when no display
  // is reached.
  VideoSystem::ScreenSize(width, height);
  switch (index) {
    case SM_CXSCREEN:
      return width;
    case SM_CYSCREEN:
      return height;
    default:
      return 0;
  }
}
