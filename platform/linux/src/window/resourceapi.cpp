// Module, icon, cursor and stock-object handles, and display modes. The
// handles are only ever passed back to the platform, so any distinct
// non-null value serves.

#include <windows.h>

#include "stockobjects.h"
#include "videosystem.h"

namespace {

struct Resource {
  int unused;
};

Resource module;
Resource icons[2];
Resource cursors[1];

}  // namespace

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  // Only the executable is a module here.
  return moduleName == nullptr ? reinterpret_cast<HMODULE>(&module) : nullptr;
}

// The system's icons and cursors are asked for without a module; the
// executable carries none of its own, so asking it finds nothing.
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (instance != nullptr) {
    return nullptr;
  }
  return reinterpret_cast<HICON>(&icons[name == IDI_WINLOGO ? 1 : 0]);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR) {
  if (instance != nullptr) {
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(&cursors[0]);
}

HGDIOBJ WINAPI GetStockObject(int object) {
  return StockObjects::Get(object);
}

LONG WINAPI ChangeDisplaySettingsW(DEVMODEW* mode, DWORD) {
  if (mode == nullptr) {
    return DISP_CHANGE_SUCCESSFUL;  // back to the desktop's mode: it never changed
  }
  // The display is never switched: a mode is accepted when it is the
  // desktop's own, which is all a full-screen window of desktop size needs.
  int width = 0, height = 0;
  VideoSystem::ScreenSize(width, height);
  if (((mode->dmFields & DM_PELSWIDTH) != 0 && mode->dmPelsWidth != static_cast<DWORD>(width)) ||
      ((mode->dmFields & DM_PELSHEIGHT) != 0 && mode->dmPelsHeight != static_cast<DWORD>(height)) ||
      ((mode->dmFields & DM_BITSPERPEL) != 0 && mode->dmBitsPerPel != 32 &&
       mode->dmBitsPerPel != 24)) {
    return DISP_CHANGE_BADMODE;
  }
  return DISP_CHANGE_SUCCESSFUL;
}
