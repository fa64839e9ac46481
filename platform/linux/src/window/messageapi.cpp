// The message queue and window procedures: the user32 functions.

#include <SDL.h>
#include <windows.h>

#include "common/platformcall.h"
#include "keyboardstate.h"
#include "messagequeue.h"
#include "textinput.h"
#include "videosystem.h"
#include "windowobject.h"

namespace {

// The character a key-down types, or 0. Letters follow Shift and Caps Lock.
// Where SDL's text events bring what is typed, only the keys that type no
// text (Escape, Return, Tab, Backspace) make a character here.
WPARAM CharacterOf(WPARAM code) {
  if (TextInput::Active()) {
    return code == VK_ESCAPE || code == VK_RETURN || code == VK_BACK || code == VK_TAB ? code : 0;
  }
  if (code >= 'A' && code <= 'Z') {
    bool upper = false;
    if (VideoSystem::Available()) {
      SDL_Keymod mod = SDL_GetModState();
      upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
    }
    return upper ? code : code - 'A' + 'a';
  }
  if ((code >= '0' && code <= '9') || code == VK_SPACE || code == VK_RETURN || code == VK_ESCAPE ||
      code == VK_BACK || code == VK_TAB) {
    return code;
  }
  return 0;
}

}  // namespace

[[gnu::hot]] BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax,
                                      UINT remove) {
  if (msg == nullptr) {
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    VideoSystem::Pump();
    KeyboardState::Pumped();
    return MessageQueue::Instance().Take(*msg, window, filterMin, filterMax,
                                         (remove & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
  });
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) {
    return -1;
  }
  while (!PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) {
    // Headless, nothing can arrive: an error rather than a wait forever.
    if (!WaitMessage()) {
      return -1;
    }
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (msg == nullptr) {
    return FALSE;
  }
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return Guarded(FALSE, [&] {
        WPARAM character = CharacterOf(msg->wParam);
        if (character != 0) {
          UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
          MessageQueue::Instance().Post(msg->hwnd, charMessage, character, msg->lParam);
        }
        return TRUE;
      });
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

// Dispatching and sending run the program's procedure, whose own calls
// enter the platform on their own: these enter no platform call.
LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) {
    return 0;
  }
  WindowObject* window = WindowObject::FromHandle(msg->hwnd);
  if (window == nullptr) {
    return 0;  // thread messages such as WM_QUIT have no procedure
  }
  return window->Send(msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && WindowObject::FromHandle(window) == nullptr) {
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    MessageQueue::Instance().Post(window, message, wParam, lParam);
    return TRUE;
  });
}

// Runs the window's procedure directly and returns its result, without passing through the queue.
LRESULT WINAPI SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* window = WindowObject::FromHandle(handle);
  if (window == nullptr) {
    return 0;
  }
  return window->Send(message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  GuardedVoid([&] { MessageQueue::Instance().PostQuit(exitCode); }, [] {});
}

BOOL WINAPI WaitMessage() {
  MessageQueue::RunWaitHook();
  return Guarded(FALSE, [&] {
    MessageQueue& queue = MessageQueue::Instance();
    VideoSystem::Pump();
    KeyboardState::Pumped();
    if (!queue.Empty()) {
      return TRUE;
    }
    // Headless, nothing can arrive while this thread waits: say so rather
    // than block forever.
    bool arrived = VideoSystem::WaitForMessage();
    KeyboardState::Pumped();
    return arrived ? TRUE : FALSE;
  });
}

// Closing runs through a chain that a window procedure can stop at each step: Alt+F4 posts
// WM_SYSCOMMAND with SC_CLOSE, that sends WM_CLOSE, and WM_CLOSE destroys the window.
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Zero here would tell the creator to give up on the window.
    case WM_NCCREATE:
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so 0xF063 still matches
      // SC_CLOSE (0xF060).
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessageW(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // The high word of lParam carries the key flags; KF_ALTDOWN tells Alt+F4 from F4 pressed
      // alone.
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN) != 0) {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}
