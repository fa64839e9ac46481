#include "messageboxes.h"

#include <cstdio>
#include <string>

#include <SDL.h>

#include "videosystem.h"
#include "common/widestring.h"
#include "windowobject.h"

namespace {

MessageBoxes::Catcher testCatcher = nullptr;

Uint32 IconFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

int MessageBoxes::Show(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  int answer = 0;
  if (testCatcher != nullptr && testCatcher(owner, text, caption, type, answer)) {
    return answer;
  }
  std::string message = Utf8FromWide(text);
  // Windows shows "Error" when a box has no caption.
  std::string title = caption != nullptr ? Utf8FromWide(caption) : std::string("Error");
  // The same line goes to standard error whether or not a box can be shown:
  // from a terminal the message stays readable after the box is gone.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  std::fflush(stderr);

  // SDL's boxes need its display driver running; without it they crash.
  if (!VideoSystem::Headless() && VideoSystem::Available()) {
    WindowObject* window = WindowObject::FromHandle(owner);
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    SDL_MessageBoxData box = {};
    box.flags = IconFlags(type);
    box.window = window != nullptr ? window->Native() : nullptr;
    box.title = title.c_str();
    box.message = message.c_str();
    box.buttons = buttons;
    box.numbuttons = (type & 0x0F) == MB_OKCANCEL ? 2 : 1;
    if ((type & 0x0F) != MB_OKCANCEL) {
      buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) == 0) {
      return pressed > 0 ? pressed : ((type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK);
    }
  }
  // No box (no display): 0 reports the failure, as MessageBoxW does.
  return 0;
}

void MessageBoxes::SetCatcher(Catcher catcher) {
  testCatcher = catcher;
}
