/*
 * Keeps a window's Win32 state beside the SDL window that shows it and converts between their
 * measures: Win32 rectangles include the frame, SDL sizes do not. Constructing an object puts it
 * on a shared list that turns handles and SDL ids back into objects; Open then makes the SDL
 * window. Place, and Show when it leaves the window visible, finish in ReportSize, which remembers
 * the last size told so that WM_SIZE goes out only on a change. Without an SDL window, the stored
 * rectangle and flags answer instead.
 */
#include "windowobject.h"

#include <algorithm>
#include <cstring>

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "displayloss.h"
#include "messagequeue.h"
#include "stockobjects.h"
#include "windowwatches.h"
#include "common/widestring.h"

namespace {

// Built on first use, so it exists however early a window is made. The pointers do not own their
// windows; the constructor adds and the destructor removes them.
[[gnu::hot]] std::vector<WindowObject*>& LiveWindows() {
  static std::vector<WindowObject*> windows;
  return windows;
}

}  // namespace

WindowObject::WindowObject(const std::wstring& className, const std::wstring& title,
                           WNDPROC procedure, DWORD style, const RECT& outer, HBRUSH background)
    : className(className),
      title(title),
      procedure(procedure),
      style(style),
      outer(outer),
      background(background) {
  LiveWindows().push_back(this);
}

WindowObject::~WindowObject() {
  // The watches run first, while the SDL window still exists and the handle can still be looked
  // up, because a swap chain's surface depends on that window.
  WindowWatches::Destroying(Handle());
  if (native != nullptr) {
    SDL_DestroyWindow(native);
  }
  std::vector<WindowObject*>& windows = LiveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

bool WindowObject::Open() {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if ((style & WS_THICKFRAME) != 0) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a style with just one of them still
  // gives a borderless window.
  if ((style & WS_CAPTION) != WS_CAPTION) {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  std::string name = Utf8FromWide(title.c_str());
  // An empty or inverted rectangle becomes one pixel. The frame's widths are not subtracted yet;
  // Show does that once the window is visible.
  int width = std::max<LONG>(outer.right - outer.left, 1);
  int height = std::max<LONG>(outer.bottom - outer.top, 1);
  // On X11 no SDL_WINDOW_VULKAN: the swap chain makes the window's surface
  // from its X window, so SDL does not load Vulkan while the platform's
  // thread does. SDL makes a Wayland window without it an OpenGL one (and
  // loads EGL for it), so there the flag stays; a machine without Vulkan
  // still gets its window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  native = SDL_CreateWindow(name.c_str(), outer.left, outer.top, width, height,
                            x11 ? flags : flags | SDL_WINDOW_VULKAN);
  // Off X11 the Vulkan flag itself can make creation fail, so a second try goes without it. On X11
  // the first try already had no such flag.
  if (native == nullptr && !x11) {
    native = SDL_CreateWindow(name.c_str(), outer.left, outer.top, width, height, flags);
  }
  if (native != nullptr) {
    DisplayLoss::Watch(native);
    PaintBackground();
  }
  return native != nullptr;
}

// Windows erases a window with its class's brush until something draws in
// it; on X11 the server can do the same with the window's background pixel.
// Only the black and white stock brushes have a colour here.
void WindowObject::PaintBackground() {
  int stock = StockObjects::IndexOf(background);
  if (stock != BLACK_BRUSH && stock != WHITE_BRUSH) {
    return;
  }
  SDL_SysWMinfo info;
  // SDL checks this version to learn which layout of the structure the caller uses, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  int screen = DefaultScreen(display);
  unsigned long pixel =
      stock == BLACK_BRUSH ? BlackPixel(display, screen) : WhitePixel(display, screen);
  // A new background shows only when the window is next cleared, hence XClearWindow. Xlib buffers
  // requests, and XFlush sends them now.
  XSetWindowBackground(display, info.info.x11.window, pixel);
  XClearWindow(display, info.info.x11.window);
  XFlush(display);
}

// Compares addresses without following the one given, so a null or destroyed handle gives null
// instead of a read of freed memory.
[[gnu::hot]] WindowObject* WindowObject::FromHandle(HWND window) {
  for (WindowObject* live : LiveWindows()) {
    if (live->Handle() == window) {
      return live;
    }
  }
  return nullptr;
}

WindowObject* WindowObject::FromSdlId(Uint32 id) {
  for (WindowObject* live : LiveWindows()) {
    if (live->native != nullptr && SDL_GetWindowID(live->native) == id) {
      return live;
    }
  }
  return nullptr;
}

// This is the live list itself, so making or destroying a window inside a loop over it breaks the
// loop.
const std::vector<WindowObject*>& WindowObject::All() {
  return LiveWindows();
}

// Runs the procedure directly, past the queue. It may destroy this object, so a caller must look
// the handle up again before touching the window, as DestroyWindow does.
LRESULT WindowObject::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure(Handle(), message, wParam, lParam);
}

bool WindowObject::Show(int command) {
  bool wasVisible = visible;
  switch (command) {
    case SW_HIDE:
      visible = false;
      if (native != nullptr) {
        SDL_HideWindow(native);
      }
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      visible = true;
      minimized = true;
      if (native != nullptr) {
        SDL_ShowWindow(native);
        SDL_MinimizeWindow(native);
      }
      break;
    case SW_SHOWMAXIMIZED:
      visible = true;
      minimized = false;
      if (native != nullptr) {
        SDL_ShowWindow(native);
        SDL_MaximizeWindow(native);
      }
      break;
    default:
      visible = true;
      if (native != nullptr) {
        SDL_ShowWindow(native);
        // SDL_RestoreWindow would also undo a maximised state, so SW_SHOW on a maximised window
        // must not reach it.
        if (minimized) {
          SDL_RestoreWindow(native);
        }
      }
      minimized = false;
      break;
  }
  if (native != nullptr && visible && !wasVisible) {
    // A window manager adds its frame around the SDL window; take it out of
    // the size asked for, since Win32 sizes are outer sizes.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0) {
      // An outer rectangle from (100, 100) to (900, 700), with a frame of 30 on top and 4
      // elsewhere, gives a client area of 792 by 566 at (104, 130).
      SDL_SetWindowSize(native, std::max<int>(outer.right - outer.left - left - right, 1),
                        std::max<int>(outer.bottom - outer.top - top - bottom, 1));
      SDL_SetWindowPosition(native, outer.left + left, outer.top + top);
    }
  }
  if (visible) {
    // As on Windows, the procedure hears the size before ShowWindow returns.
    ReportSize(true);
  }
  return wasVisible;
}

void WindowObject::TakeFocus() {
  // X11 answers with an error when focus is set on a window that is not mapped, so hidden windows
  // are passed over.
  if (native != nullptr && visible) {
    SDL_SetWindowInputFocus(native);
  }
}

[[gnu::hot]] void WindowObject::ClientSize(int& width, int& height) const {
  // Either flag is enough: Show sets the first at once, SDL's follows the window system, and a
  // headless window has only the first.
  if (minimized ||
      (native != nullptr && (SDL_GetWindowFlags(native) & SDL_WINDOW_MINIMIZED) != 0)) {
    width = 0;
    height = 0;
  } else if (native != nullptr) {
    SDL_GetWindowSize(native, &width, &height);
  } else {
    // Headless: no frame, so the client area is the whole window.
    width = outer.right - outer.left;
    height = outer.bottom - outer.top;
  }
}

RECT WindowObject::OuterRect() const {
  if (native == nullptr) {
    return outer;
  }
  int x = 0, y = 0, width = 0, height = 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(native, &x, &y);
  SDL_GetWindowSize(native, &width, &height);
  // Where the frame cannot be read it counts as zero, and the outer rectangle equals the client
  // area.
  if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  RECT rect;
  // SDL's position is the client corner, so the frame is added outwards, the reverse of Place.
  rect.left = x - left;
  rect.top = y - top;
  rect.right = x + width + right;
  rect.bottom = y + height + bottom;
  return rect;
}

POINT WindowObject::ClientOrigin() const {
  if (native == nullptr) {
    return POINT{outer.left, outer.top};
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(native, &x, &y);
  return POINT{x, y};
}

RECT WindowObject::Frame() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (native == nullptr || SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) != 0) {
    return RECT{0, 0, 0, 0};
  }
  return RECT{left, top, right, bottom};
}

void WindowObject::Place(const RECT& rect) {
  // Kept even with an SDL window, because Show sizes from it when a hidden window appears.
  outer = rect;
  if (native != nullptr) {
    const RECT frame = Frame();
    SDL_SetWindowSize(native, std::max<int>(rect.right - rect.left - frame.left - frame.right, 1),
                      std::max<int>(rect.bottom - rect.top - frame.top - frame.bottom, 1));
    SDL_SetWindowPosition(native, rect.left + frame.left, rect.top + frame.top);
  }
  ReportSize(true);
}

void WindowObject::ReportSize(bool send) {
  int width = 0, height = 0;
  ClientSize(width, height);
  WPARAM kind = SIZE_RESTORED;
  if (width == 0 && height == 0 && minimized) {
    kind = SIZE_MINIMIZED;
  } else if (native != nullptr) {
    Uint32 flags = SDL_GetWindowFlags(native);
    if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
      kind = SIZE_MINIMIZED;
    } else if ((flags & SDL_WINDOW_MAXIMIZED) != 0) {
      kind = SIZE_MAXIMIZED;
    }
  }
  // Width goes in the low word and height in the high one: 800 by 600 is 0x02580320.
  LPARAM size = MAKELPARAM(width, height);
  // sizeReported lets the first report through even if it equals the fields' initial zeros.
  if (sizeReported && kind == reportedKind && size == reportedSize) {
    return;
  }
  // Stored before sending, so that a procedure that causes another report from inside WM_SIZE does
  // not get the same size again without end.
  sizeReported = true;
  reportedKind = kind;
  reportedSize = size;
  if (send) {
    Send(WM_SIZE, kind, size);
  } else {
    MessageQueue::Instance().Post(Handle(), WM_SIZE, kind, size);
  }
}
