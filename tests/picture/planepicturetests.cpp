// The floor drawn as the viewer draws it at start-up: the plane model with
// the light shader under the scene's light and material, seen from the
// start camera, cleared to dark blue, read back from the back buffer.

#include <d3d11.h>
#include <d3dx10math.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "cameraclass.h"
#include "comref.h"
#include "d3dclassfixture.h"
#include "lightclass.h"
#include "lightshaderclass.h"
#include "pixelcheck.h"
#include "planemodelclass.h"
#include "viewerframestate.h"

namespace {

const Color DarkBlue = viewerframe::ClearColor;
// The material's emissive and ambient terms alone reach full white under
// the white light, so the lit floor is white wherever it is seen.
const Color LitFloor = {1.0f, 1.0f, 1.0f, 1.0f};

class PlanePictureTest : public D3DClassTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(D3DClassTest::SetUp());
    ASSERT_TRUE(InitializeAt(Width, Height));
    camera.SetPosition(D3DXVECTOR3(8.0f, 3.0f, -20.0f));
    light.SetPosition(5.0f, 3.0f, -1.0f);
    ASSERT_TRUE(plane.Initialize(direct3D.GetDevice()));
    ASSERT_TRUE(lightShader.Initialize(direct3D.GetDevice(), window));
  }

  void TearDown() override {
    lightShader.Shutdown();
    plane.Shutdown();
    D3DClassTest::TearDown();
  }

  // One frame's drawing, as the scene renders it, without the present; the
  // back buffer is then read back.
  Image DrawFrame() {
    D3DXMATRIX viewMatrix, worldMatrix, projectionMatrix;
    D3DXVECTOR3 cameraPosition;
    ID3D11DeviceContext* context = direct3D.GetDeviceContext();

    direct3D.BeginScene(0.0f, 0.0f, 0.5f, 1.0f);
    camera.GetViewMatrix(viewMatrix);
    direct3D.GetWorldMatrix(worldMatrix);
    direct3D.GetProjectionMatrix(projectionMatrix);
    camera.GetPosition(cameraPosition);
    plane.Render(context);
    EXPECT_TRUE(lightShader.Render(
        context, plane.GetIndexCount(), worldMatrix, viewMatrix, projectionMatrix,
        light.GetPosition(), light.GetSecondColor(), light.GetFirstColor(), cameraPosition,
        D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
        D3DXVECTOR3(1.0f, 1.0f, 1.0f), light.GetSpecularPower()));

    ComRef<ID3D11RenderTargetView> target;
    context->OMGetRenderTargets(1, target.Put(), nullptr);
    EXPECT_TRUE(target);
    if (!target) {
      return {};
    }
    ID3D11Resource* resource = nullptr;
    target->GetResource(&resource);
    ComRef<ID3D11Texture2D> backBuffer;
    resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.Put()));
    resource->Release();
    return ReadColors(direct3D.GetDevice(), context, backBuffer.Get());
  }

  // The row where the plane's far edge (z = 50) meets the screen, from the
  // frame's own view and projection: above it only the clear colour shows.
  float FarEdgeRow() {
    D3DXMATRIX viewMatrix, projectionMatrix, viewProjection;
    camera.GetViewMatrix(viewMatrix);
    direct3D.GetProjectionMatrix(projectionMatrix);
    D3DXMatrixMultiply(&viewProjection, &viewMatrix, &projectionMatrix);
    D3DXVECTOR3 farEdge(8.0f, -3.0f, 50.0f), projected;
    D3DXVec3TransformCoord(&projected, &farEdge, &viewProjection);
    return (1.0f - projected.y) * 0.5f * Height;
  }

  static constexpr UINT Width = 800;
  static constexpr UINT Height = 600;
  CameraClass camera;
  LightClass light;
  PlaneModelClass plane;
  LightShaderClass lightShader;
};

TEST_F(PlanePictureTest, ShowsTheLitFloorBelowTheFarEdgeAndTheClearColourAbove) {
  float edge = FarEdgeRow();
  // The camera is 6 units above the floor and 70 from its far edge.
  ASSERT_NEAR(362.0f, edge, 1.0f);
  Image image = DrawFrame();
  ASSERT_EQ(Width, image.width);
  UINT sky = static_cast<UINT>(std::floor(edge)) - 1;
  UINT floor = static_cast<UINT>(std::ceil(edge)) + 1;
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, sky}), DarkBlue);
  EXPECT_RECT_COLOR(image, (PixelRect{0, floor, Width, Height}), LitFloor);
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
}

// The same checks must not pass for a frame in which the floor is out of
// sight (the camera turned to look up) or seen from below, where its back
// faces are culled.
TEST_F(PlanePictureTest, AFrameWithoutTheFloorFailsTheFloorCheck) {
  float edge = FarEdgeRow();
  UINT floor = static_cast<UINT>(std::ceil(edge)) + 1;
  camera.Pitch(-1.0f);  // a negative pitch raises the look, here by about 57 degrees
  Image lookingUp = DrawFrame();
  EXPECT_NONFATAL_FAILURE(
      EXPECT_RECT_COLOR(lookingUp, (PixelRect{0, floor, Width, Height}), LitFloor),
      "pixels differ");

  camera.Pitch(1.0f);
  camera.SetPosition(D3DXVECTOR3(8.0f, -9.0f, -20.0f));
  Image fromBelow = DrawFrame();
  EXPECT_RECT_COLOR(fromBelow, (PixelRect{0, 0, Width, Height}), DarkBlue);
}

}  // namespace
