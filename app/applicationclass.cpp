#include "applicationclass.h"

#include <climits>
#include <cstring>
#include <new>

ApplicationClass* CurrentApplication = nullptr;

namespace {

const unsigned int EscapeKey = 27;

// One move or one turn per frame.
const float Step = 0.1f;
const float Turn = static_cast<float>(D3DX_PI) / 180.0f;

bool KeyDown(int key) {
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// The keyboard table takes the message's code as an unsigned int. A wParam
// beyond that range names no key: handing on its low bits alone would make
// it the key they happen to spell (Escape, say), so it goes on as a code
// the table ignores.
unsigned int KeyCode(WPARAM wParam) {
  return wParam <= UINT_MAX ? static_cast<unsigned int>(wParam) : UINT_MAX;
}

}  // namespace

ApplicationClass::ApplicationClass()
    : applicationName(nullptr),
      instanceHandle(nullptr),
      windowHandle(nullptr),
      input(nullptr),
      graphics(nullptr),
      timer(nullptr),
      sceneReady(false),
      building(false),
      pendingWidth(0),
      pendingHeight(0) {}

ApplicationClass::~ApplicationClass() {}

bool ApplicationClass::Initialize() {
  int screenWidth = 0;
  int screenHeight = 0;

  InitializeWindows(screenWidth, screenHeight);

  input = new (std::nothrow) InputClass;
  if (!input) {
    return false;
  }
  input->Initialize();

  graphics = new (std::nothrow) GraphicsClass;
  if (!graphics) {
    return false;
  }
  // The scene shows its own message when it fails.
  BuildScene(screenWidth, screenHeight);
  if (!sceneReady) {
    return false;
  }

  timer = new (std::nothrow) TimerClass;
  if (!timer) {
    return false;
  }
  if (!timer->Initialize()) {
    MessageBoxW(windowHandle, L"Could not initialize the Timer object.", L"Error", MB_OK);
    return false;
  }

  return true;
}

void ApplicationClass::Run() {
  MSG msg = {};
  bool done = false;

  while (!done) {
    bool taken = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
    if (taken) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }

    // The last message taken decides, even when this pass took none.
    if (msg.message == WM_QUIT) {
      done = true;
    } else if (sceneReady) {
      if (!Frame()) {
        done = true;
      }
    } else if (input->IsKeyDown(EscapeKey)) {
      done = true;
    } else if (!taken) {
      // Nothing can render until a size change rebuilds the scene, and
      // only a message can bring one: wait for it rather than spin.
      WaitMessage();
    }
  }
}

void ApplicationClass::Shutdown() {
  if (timer) {
    delete timer;
    timer = nullptr;
  }

  if (graphics) {
    graphics->Shutdown();
    delete graphics;
    graphics = nullptr;
  }

  if (input) {
    delete input;
    input = nullptr;
  }

  ShutdownWindows();
}

bool ApplicationClass::Frame() {
  if (input->IsKeyDown(EscapeKey)) {
    return false;
  }

  // The moves read the keyboard as a whole, so they act without the focus.
  CameraClass* camera = graphics->camera;
  if (KeyDown(0x57)) {  // W walks backwards
    camera->Walk(-Step);
  }
  if (KeyDown(0x53)) {  // S
    camera->Walk(Step);
  }
  if (KeyDown(0x41)) {  // A
    camera->Strafe(-Step);
  }
  if (KeyDown(0x44)) {  // D
    camera->Strafe(Step);
  }
  if (KeyDown(0x51)) {  // Q
    camera->Fly(-Step);
  }
  if (KeyDown(0x45)) {  // E
    camera->Fly(Step);
  }
  if (KeyDown(0x5A)) {  // Z
    camera->Pitch(Turn);
  }
  if (KeyDown(0x58)) {  // X
    camera->Yaw(Turn);
  }
  if (KeyDown(0x43)) {  // C
    camera->Roll(Turn);
  }
  if (KeyDown(0x52)) {  // R, after the moves, so it discards them
    camera->Reset();
    D3DXVECTOR3 campos(0.0f, 0.0f, -10.0f);
    camera->SetPosition(campos);
  }

  timer->Frame();

  return graphics->Frame();
}

LRESULT ApplicationClass::MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      input->KeyDown(KeyCode(wParam));
      return 0;

    case WM_KEYUP:
      input->KeyUp(KeyCode(wParam));
      return 0;

    case WM_SIZE: {
      int width = LOWORD(lParam);
      int height = HIWORD(lParam);
      // Sizes sent while the window is being made come before the scene.
      // A minimised window (no area) keeps the scene it has.
      if (graphics && width > 0 && height > 0) {
        BuildScene(width, height);
      }
      return 0;
    }

    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void ApplicationClass::BuildScene(int width, int height) {
  if (building) {
    // A message box of the running build dispatched this size change while
    // it waited for its answer. Rebuilding now would shut down the scene
    // under the build that is still running; the build takes the latest
    // size when it returns.
    pendingWidth = width;
    pendingHeight = height;
    return;
  }
  building = true;
  sceneReady = graphics->Initialize(width, height, windowHandle);
  while (pendingWidth > 0) {
    width = pendingWidth;
    height = pendingHeight;
    pendingWidth = 0;
    pendingHeight = 0;
    sceneReady = graphics->Initialize(width, height, windowHandle);
  }
  building = false;
}

void ApplicationClass::InitializeWindows(int& screenWidth, int& screenHeight) {
  WNDCLASSEXW wc;
  DEVMODEW dmScreenSettings;
  DWORD style;
  int posX, posY;

  CurrentApplication = this;

  instanceHandle = GetModuleHandleW(nullptr);
  applicationName = L"Engine";

  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = WndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instanceHandle;
  wc.hIcon = LoadIconW(nullptr, IDI_WINLOGO);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = applicationName;
  RegisterClassExW(&wc);

  screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screenHeight = GetSystemMetrics(SM_CYSCREEN);

  if (FullScreen) {
    std::memset(&dmScreenSettings, 0, sizeof(dmScreenSettings));
    dmScreenSettings.dmSize = sizeof(dmScreenSettings);
    dmScreenSettings.dmPelsWidth = static_cast<DWORD>(screenWidth);
    dmScreenSettings.dmPelsHeight = static_cast<DWORD>(screenHeight);
    dmScreenSettings.dmBitsPerPel = 32;
    dmScreenSettings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    ChangeDisplaySettingsW(&dmScreenSettings, CDS_FULLSCREEN);

    posX = 0;
    posY = 0;
    style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP;
  } else {
    screenWidth = 800;
    screenHeight = 600;

    // Centred; on a smaller screen the position goes negative.
    posX = (GetSystemMetrics(SM_CXSCREEN) - screenWidth) / 2;
    posY = (GetSystemMetrics(SM_CYSCREEN) - screenHeight) / 2;
    style = WS_OVERLAPPEDWINDOW;
  }

  windowHandle =
      CreateWindowExW(WS_EX_APPWINDOW, applicationName, applicationName, style, posX, posY,
                      screenWidth, screenHeight, nullptr, nullptr, instanceHandle, nullptr);

  ShowWindow(windowHandle, SW_SHOW);
  SetForegroundWindow(windowHandle);
  SetFocus(windowHandle);
}

void ApplicationClass::ShutdownWindows() {
  if (FullScreen) {
    ChangeDisplaySettingsW(nullptr, 0);
  }

  DestroyWindow(windowHandle);
  windowHandle = nullptr;

  UnregisterClassW(applicationName, instanceHandle);
  instanceHandle = nullptr;

  CurrentApplication = nullptr;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The window stays until ShutdownWindows destroys it.
    case WM_DESTROY:
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;

    default:
      return CurrentApplication->MessageHandler(window, message, wParam, lParam);
  }
}
