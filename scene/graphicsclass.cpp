#include "graphicsclass.h"

#include <new>

// So far the scene holds only its camera; the device, models, shaders and
// light join it later, and until then a frame draws nothing.

GraphicsClass::GraphicsClass() : camera(nullptr) {
}

GraphicsClass::~GraphicsClass() {
}

bool GraphicsClass::Initialize(int, int, HWND) {
  // A new size rebuilds everything from the start.
  Shutdown();

  camera = new (std::nothrow) CameraClass;
  if (!camera) {
    return false;
  }
  camera->SetPosition(D3DXVECTOR3(8.0f, 3.0f, -20.0f));

  return true;
}

void GraphicsClass::Shutdown() {
  if (camera) {
    delete camera;
    camera = nullptr;
  }
}

bool GraphicsClass::Frame() {
  return Render();
}

bool GraphicsClass::Render() {
  return true;
}
