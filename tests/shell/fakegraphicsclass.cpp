// A scene that builds only a camera and renders nothing, doing what the test
// script says and logging every call.

#include <graphicsclass.h>
#include <platformtest/clockseam.h>

#include "scenescript.h"

using scenetest::Call;
using scenetest::Scene;

// Only camera is ever given an object here; the other members stay null for the life of the scene.
GraphicsClass::GraphicsClass()
    : camera(nullptr),
      direct3D(nullptr),
      model(nullptr),
      axisModel(nullptr),
      colorShader(nullptr),
      planeModel(nullptr),
      cubeModel(nullptr),
      light(nullptr),
      lightShader(nullptr) {}

GraphicsClass::~GraphicsClass() {}

bool GraphicsClass::Initialize(int screenWidth, int screenHeight, HWND window) {
  Scene().log.push_back(Call("Initialize", screenWidth, screenHeight));
  Scene().window = window;
  int call = ++Scene().initializeCalls;
  // True when a message box further down ran a message loop and a size handled there came back
  // into Initialize.
  if (Scene().initializing) {
    Scene().nestedInitializes++;
  }
  Scene().initializing = true;
  // Runs on every build, so a rebuild frees the old camera, and a failed one leaves the pointer
  // null.
  delete camera;
  camera = nullptr;
  // A failed build leaves the scene without its members.
  bool failed = Scene().failingInitializes.count(call) != 0;
  if (failed && !Scene().failureMessage.empty()) {
    MessageBoxW(window, Scene().failureMessage.c_str(), L"Error", MB_OK);
  }
  if (!failed) {
    camera = new CameraClass;
  }
  Scene().initializing = false;
  return !failed;
}

void GraphicsClass::Shutdown() {
  Scene().log.push_back(Call("Shutdown"));
  // Asked during the call itself, so a window destroyed before the scene is recorded as false.
  Scene().windowAliveAtShutdown = IsWindow(Scene().window) != FALSE;
  delete camera;
  camera = nullptr;
}

bool GraphicsClass::Frame() {
  Scene().log.push_back("Frame");
  int frame = ++Scene().frameCalls;
  if (frame == 1) {
    Scene().counterQueriesAtFirstFrame = platformtest::PerformanceCounterQueries();
  }
  // Runs before the result is returned, so messages it posts are queued for the loop's next pass.
  if (Scene().onFrame) {
    Scene().onFrame(frame);
  }
  return frame < Scene().lastFrame;
}

bool GraphicsClass::Render() {
  return true;
}
