#include "sdlevents.h"

#include <windows.h>

#include "displayloss.h"
#include "keyboardstate.h"
#include "messagequeue.h"
#include "mouseevents.h"
#include "textinput.h"
#include "virtualkeys.h"
#include "windowobject.h"

namespace {

void TranslateKey(const SDL_KeyboardEvent& key) {
  WindowObject* window = WindowObject::FromSdlId(key.windowID);
  if (window == nullptr) {
    return;
  }
  int code = VirtualKeys::FromSdl(key.keysym);
  if (code == 0) {
    return;
  }
  bool down = key.type == SDL_KEYDOWN;
  if (down && key.repeat == 0) {
    KeyboardState::NotePressed(code);
  }
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // Alt combinations, Alt itself and F10 are system keys on Windows, which
  // is what lets DefWindowProcW turn Alt+F4 into a close request.
  bool system = (alt && (key.keysym.mod & KMOD_CTRL) == 0) || code == VK_F10 || code == VK_MENU;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);

  DWORD flags = 0;
  if (alt) {
    flags |= KF_ALTDOWN;
  }
  if (!down || key.repeat != 0) {
    flags |= KF_REPEAT;  // the key was down before this message
  }
  if (!down) {
    flags |= KF_UP;
  }
  LPARAM lParam = static_cast<LPARAM>(static_cast<DWORD>(1 | (flags << 16)));
  MessageQueue::Instance().Post(window->Handle(), message, static_cast<WPARAM>(code), lParam);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  WindowObject* window = WindowObject::FromSdlId(event.windowID);
  if (window == nullptr) {
    return;
  }
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      window->SetMinimized(true);
      window->ReportSize(false);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      window->SetMinimized(false);
      window->ReportSize(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window->ReportSize(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The window manager's close button is the system menu's close
      // command; DefWindowProcW makes WM_CLOSE of it.
      MessageQueue::Instance().Post(window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

}  // namespace

void SdlEvents::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_QUIT:
      // With SDL's signal handlers and its quit on the last window's close
      // turned off, its quit event means the display connection is gone (a
      // Wayland compositor that ended).
      DisplayLoss::Report(SDL_GetCurrentVideoDriver());
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      MouseEvents::Translate(event);
      break;
    case SDL_TEXTINPUT:
      TextInput::Translate(event.text);
      break;
    case SDL_KEYMAPCHANGED:
      KeyboardState::MappingChanged();
      break;
    default:
      break;
  }
}
