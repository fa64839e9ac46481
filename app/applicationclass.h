#pragma once

#include <windows.h>

#include "graphicsclass.h"
#include "inputclass.h"
#include "timerclass.h"

// The application: owns the window, the keyboard table, the scene and the
// timer, and alternates window messages with frames until the program ends.
class ApplicationClass {
public:
  ApplicationClass();
  ApplicationClass(const ApplicationClass&) = delete;
  ApplicationClass& operator=(const ApplicationClass&) = delete;
  ~ApplicationClass();

  bool Initialize();
  void Run();
  void Shutdown();

  LRESULT MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
  bool Frame();
  // Initializes the scene for the size, and once more for the latest size
  // that arrived while it did; sets sceneReady.
  void BuildScene(int width, int height);
  void InitializeWindows(int& screenWidth, int& screenHeight);
  void ShutdownWindows();

  LPCWSTR applicationName;
  HINSTANCE instanceHandle;
  HWND windowHandle;

  InputClass* input;
  GraphicsClass* graphics;
  TimerClass* timer;

  // False after a rebuild of the scene failed: no frame may use it until a
  // later rebuild succeeds.
  bool sceneReady;

  // True while the scene is being built; the latest size change that came
  // meanwhile (0 x 0 for none).
  bool building;
  int pendingWidth;
  int pendingHeight;
};

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The one application object, for the window procedure.
extern ApplicationClass* CurrentApplication;
