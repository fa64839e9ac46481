/*
 * Builds the scene in a fixed order, the device first, because the models and shaders are
 * initialised with the device that D3DClass provides. Initialize stops at the first failure and
 * returns false. Once it has succeeded, each Frame begins the scene, reads the camera and
 * matrices, prepares the plane and draws it through the light shader. Render uses the object
 * pointers unchecked, so Frame must not be called before a successful Initialize or after
 * Shutdown.
 */
#include "graphicsclass.h"

#include <new>

#include "axismodelclass.h"
#include "colorshaderclass.h"
#include "cubemodelclass.h"
#include "d3dclass.h"
#include "lightclass.h"
#include "lightshaderclass.h"
#include "modelclass.h"
#include "planemodelclass.h"

// Only the plane and the light shader are drawn; the other models and the
// colour shader are built with the scene all the same, so that a fault in
// any of them shows at start-up.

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

// Releases nothing itself; Shutdown has to run before the scene is destroyed.
GraphicsClass::~GraphicsClass() {}

bool GraphicsClass::Initialize(int screenWidth, int screenHeight, HWND window) {
  // A new size rebuilds everything from the start.
  Shutdown();

  // A failed step leaves what was built so far, its own object included;
  // Shutdown, or the next Initialize, releases it.
  direct3D = new (std::nothrow) D3DClass;
  // The nothrow form of new gives null instead of throwing, so a failed allocation ends in false
  // without a message box.
  if (!direct3D) {
    return false;
  }
  if (!direct3D->Initialize(screenWidth, screenHeight, VerticalSync, window, FullScreen, FarPlane,
                            NearPlane)) {
    MessageBoxW(window, L"Could not initialize Direct3D", L"Error", MB_OK);
    return false;
  }

  camera = new (std::nothrow) CameraClass;
  if (!camera) {
    return false;
  }
  D3DXVECTOR3 campos(8.0f, 3.0f, -20.0f);
  // Just a starting point: the camera is public and can be moved between frames.
  camera->SetPosition(campos);

  model = new (std::nothrow) ModelClass;
  if (!model) {
    return false;
  }
  if (!model->Initialize(direct3D->GetDevice())) {
    MessageBoxW(window, L"Could not initialize the model object.", L"Error", MB_OK);
    return false;
  }

  axisModel = new (std::nothrow) AxisModelClass;
  if (!axisModel) {
    return false;
  }
  if (!axisModel->Initialize(direct3D->GetDevice())) {
    MessageBoxW(window, L"Could not initialize the axis model object.", L"Error", MB_OK);
    return false;
  }

  planeModel = new (std::nothrow) PlaneModelClass;
  if (!planeModel) {
    return false;
  }
  if (!planeModel->Initialize(direct3D->GetDevice())) {
    MessageBoxW(window, L"Could not initialize the plane model object.", L"Error", MB_OK);
    return false;
  }

  cubeModel = new (std::nothrow) CubeModelClass;
  if (!cubeModel) {
    return false;
  }
  if (!cubeModel->Initialize(direct3D->GetDevice())) {
    MessageBoxW(window, L"Could not initialize the cube model object.", L"Error", MB_OK);
    return false;
  }

  colorShader = new (std::nothrow) ColorShaderClass;
  if (!colorShader) {
    return false;
  }
  // The shaders also take the window, so that compile errors can be reported to the user on it.
  if (!colorShader->Initialize(direct3D->GetDevice(), window)) {
    MessageBoxW(window, L"Could not initialize the color shader object.", L"Error", MB_OK);
    return false;
  }

  lightShader = new (std::nothrow) LightShaderClass;
  if (!lightShader) {
    return false;
  }
  if (!lightShader->Initialize(direct3D->GetDevice(), window)) {
    MessageBoxW(window, L"Could not initialize the light shader object.", L"Error", MB_OK);
    return false;
  }

  light = new (std::nothrow) LightClass;
  if (!light) {
    return false;
  }
  // Replaces the constructor's position of (1, 8, 1). The white colours and the specular power of
  // 5 keep their defaults.
  light->SetPosition(5.0f, 3.0f, -1.0f);

  return true;
}

// Each pointer is tested before use and set to null afterwards, so this may run before the first
// Initialize, on a half-built scene or twice in a row.
void GraphicsClass::Shutdown() {
  // Everything that holds device resources goes before the device.
  if (light) {
    delete light;
    light = nullptr;
  }

  if (lightShader) {
    // An object whose own Initialize failed gets this call too, which releases the parts it had
    // finished.
    lightShader->Shutdown();
    delete lightShader;
    lightShader = nullptr;
  }

  if (colorShader) {
    colorShader->Shutdown();
    delete colorShader;
    colorShader = nullptr;
  }

  if (model) {
    model->Shutdown();
    delete model;
    model = nullptr;
  }

  if (axisModel) {
    axisModel->Shutdown();
    delete axisModel;
    axisModel = nullptr;
  }

  if (planeModel) {
    planeModel->Shutdown();
    delete planeModel;
    planeModel = nullptr;
  }

  if (cubeModel) {
    cubeModel->Shutdown();
    delete cubeModel;
    cubeModel = nullptr;
  }

  // Like the light, the camera is simply deleted, with no Shutdown call.
  if (camera) {
    delete camera;
    camera = nullptr;
  }

  if (direct3D) {
    direct3D->Shutdown();
    delete direct3D;
    direct3D = nullptr;
  }
}

bool GraphicsClass::Frame() {
  return Render();
}

bool GraphicsClass::Render() {
  D3DXMATRIX viewMatrix;
  D3DXMATRIX worldMatrix;
  D3DXMATRIX projectionMatrix;
  D3DXVECTOR3 camerapos;

  direct3D->BeginScene(0.0f, 0.0f, 0.5f, 1.0f);

  // Read again each frame, since the camera may have moved since the last one.
  camera->GetViewMatrix(viewMatrix);
  direct3D->GetWorldMatrix(worldMatrix);
  direct3D->GetProjectionMatrix(projectionMatrix);

  // The material never changes.
  D3DXVECTOR3 Ke(1.0f, 0.0f, 0.0f);
  D3DXVECTOR3 Ka(1.0f, 1.0f, 1.0f);
  D3DXVECTOR3 Kd(1.0f, 1.0f, 1.0f);
  D3DXVECTOR3 Ks(1.0f, 1.0f, 1.0f);

  camera->GetPosition(camerapos);

  // The light shader binds no vertex or index buffers, so the plane has to prepare the context
  // before the shader issues its draw.
  planeModel->Render(direct3D->GetDeviceContext());

  // The second colour is passed before the first, as the shader's parameter list expects. Both
  // have the same type, so the compiler would not notice a swap.
  if (!lightShader->Render(direct3D->GetDeviceContext(), planeModel->GetIndexCount(), worldMatrix,
                           viewMatrix, projectionMatrix, light->GetPosition(),
                           light->GetSecondColor(), light->GetFirstColor(), camerapos, Ke, Ka, Kd,
                           Ks, light->GetSpecularPower())) {
    // A frame that was not drawn is not shown.
    return false;
  }

  direct3D->EndScene();

  return true;
}
