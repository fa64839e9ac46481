#pragma once

#include <string>
#include <vector>

#include <SDL.h>
#include <windows.h>

// One window: what an HWND points at. It has an SDL window behind it unless
// the layer is headless, in which case it only keeps its rectangle and state.
class WindowObject {
public:
  WindowObject(const std::wstring& className, const std::wstring& title, WNDPROC procedure,
               DWORD style, const RECT& outer, HBRUSH background);
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;
  ~WindowObject();

  // Opens the SDL window (hidden until shown). False when none can be made.
  bool Open();

  HWND Handle() { return reinterpret_cast<HWND>(this); }
  static WindowObject* FromHandle(HWND window);
  static WindowObject* FromSdlId(Uint32 id);
  static const std::vector<WindowObject*>& All();

  const std::wstring& ClassName() const { return className; }
  const std::wstring& Title() const { return title; }
  SDL_Window* Native() const { return native; }

  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);

  // ShowWindow's work; returns whether the window was visible before.
  bool Show(int command);
  void TakeFocus();
  // The window system minimised or restored the window.
  void SetMinimized(bool value) { minimized = value; }

  void ClientSize(int& width, int& height) const;
  RECT OuterRect() const;
  // Where the client area's top left corner is on the screen.
  POINT ClientOrigin() const;
  // What the window manager's frame adds on each side (none headless, or
  // without a window manager), as a rectangle of widths.
  RECT Frame() const;
  DWORD Style() const { return style; }
  bool Visible() const { return visible; }
  // Moves and sizes the window to an outer rectangle; the procedure hears
  // the new size before this returns.
  void Place(const RECT& rect);

  // Tells the window procedure the client size when it differs from the
  // last size it was told, sent at once or posted to the queue.
  void ReportSize(bool send);

private:
  void PaintBackground();

  std::wstring className;
  std::wstring title;
  WNDPROC procedure;
  DWORD style;
  RECT outer;
  HBRUSH background;
  SDL_Window* native = nullptr;
  bool visible = false;
  bool minimized = false;

  bool sizeReported = false;
  WPARAM reportedKind = 0;
  LPARAM reportedSize = 0;
};
