// Shows a window that the Direct3D object clears to the colour given on the
// command line ("clearwindow 0 0 0.5"), frame after frame, until the window
// is closed or 60 seconds have passed, for a test that looks at the screen.
#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "d3dclass.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return 2;
  }
  const float red = static_cast<float>(std::atof(argv[1]));
  const float green = static_cast<float>(std::atof(argv[2]));
  const float blue = static_cast<float>(std::atof(argv[3]));

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"ClearWindow";
  if (!RegisterClassExW(&windowClass)) {
    return 3;
  }
  HWND window = CreateWindowExW(0, L"ClearWindow", L"ClearWindow", WS_OVERLAPPEDWINDOW, 100, 100,
                                640, 480, nullptr, nullptr, instance, nullptr);
  if (!window) {
    return 3;
  }
  ShowWindow(window, SW_SHOW);

  RECT client;
  GetClientRect(window, &client);
  D3DClass direct3D;
  if (!direct3D.Initialize(client.right - client.left, client.bottom - client.top, true, window,
                           false, 1000.0f, 0.1f)) {
    direct3D.Shutdown();
    return 4;
  }

  // A closed window ends it sooner.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        done = true;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    direct3D.BeginScene(red, green, blue, 1.0f);
    direct3D.EndScene();
  }

  direct3D.Shutdown();
  DestroyWindow(window);
  UnregisterClassW(L"ClearWindow", instance);
  return 0;
}
