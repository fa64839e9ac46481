// Gives the viewer's window a new client-area size, as a user dragging its
// frame would, for the end-to-end tests under Wine.
//
//   setclientsize WIDTH HEIGHT
//
// Resizing Wine's X window from outside (xdotool) reaches the viewer too,
// but Wine delivers that size change while it handles the X event, and a
// message box shown by the rebuild then gets no keys or clicks: it could
// never be answered. A request from another program arrives as a message
// instead. It is posted (SWP_ASYNCWINDOWPOS), so this program does not wait
// for the rebuild and its boxes.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: setclientsize WIDTH HEIGHT\n");
    return 2;
  }
  int width = std::atoi(argv[1]);
  int height = std::atoi(argv[2]);
  HWND window = FindWindowW(L"Engine", L"Engine");
  if (window == nullptr) {
    std::fprintf(stderr, "setclientsize: no Engine window\n");
    return 1;
  }
  // The frame keeps its thickness: the outer size grows with the client's.
  RECT outer;
  RECT client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) {
    std::fprintf(stderr, "setclientsize: cannot read the window's size\n");
    return 1;
  }
  int frameWidth = (outer.right - outer.left) - (client.right - client.left);
  int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
  if (!SetWindowPos(window, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)) {
    std::fprintf(stderr, "setclientsize: SetWindowPos failed (%lu)\n", GetLastError());
    return 1;
  }
  return 0;
}
