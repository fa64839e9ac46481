#pragma once

#include <windows.h>

#include "cameraclass.h"

class AxisModelClass;
class ColorShaderClass;
class CubeModelClass;
class D3DClass;
class LightClass;
class LightShaderClass;
class ModelClass;
class PlaneModelClass;

// Display settings, fixed at compile time.
const bool FullScreen = false;
const bool VerticalSync = true;
const float FarPlane = 1000.0f;
const float NearPlane = 0.1f;

// The scene: owns every graphics object, builds them all for a window size,
// rebuilds them all on a new size, and renders one frame.
class GraphicsClass {
public:
  GraphicsClass();
  GraphicsClass(const GraphicsClass&) = delete;
  GraphicsClass& operator=(const GraphicsClass&) = delete;
  ~GraphicsClass();

  bool Initialize(int screenWidth, int screenHeight, HWND window);
  void Shutdown();
  bool Frame();

  // Driven by the application every frame.
  CameraClass* camera;

private:
  bool Render();

  D3DClass* direct3D;
  ModelClass* model;
  AxisModelClass* axisModel;
  ColorShaderClass* colorShader;
  PlaneModelClass* planeModel;
  CubeModelClass* cubeModel;
  LightClass* light;
  LightShaderClass* lightShader;
};
