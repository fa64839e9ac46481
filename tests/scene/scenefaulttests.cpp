// The scene against the Linux platform's fault points, live-object count
// and device seam: each build step failing, rebuilds, and what every frame
// hands the light shader and draws.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <d3d11.h>
#include <d3dx10math.h>
#include <gtest/gtest-spi.h>

#include <platformtest/deviceseam.h>
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "bufferreadback.h"
#include "comref.h"
#include "hresult.h"
#include "mathassertions.h"
#include "pixelcheck.h"
#include "planemodelclass.h"
#include "scenefixture.h"
#include "shaderconstants.h"
#include "viewerframestate.h"

namespace {

using BoxList = std::vector<std::wstring>;

const char* const CreateDXGIFactoryCall = "CreateDXGIFactory";
const char* const CreateBuffer = "ID3D11Device::CreateBuffer";
const char* const CreateVertexShader = "ID3D11Device::CreateVertexShader";
const char* const Compile = "D3DX11CompileFromFileW";
const char* const Map = "ID3D11DeviceContext::Map";

const Color DarkBlue = viewerframe::ClearColor;

// Where the nth call of operation stands in a record; -1 when it is not
// there.
int IndexOfCall(const std::vector<std::string>& calls, const std::string& operation, int nth) {
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i] == operation && --nth == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CountOf(const std::vector<std::string>& calls, const std::string& operation) {
  int count = 0;
  for (const std::string& call : calls) {
    count += call == operation ? 1 : 0;
  }
  return count;
}

class SceneFaultTest : public SceneTest {
protected:
  // The scene's device and immediate context, while the scene holds them.
  bool TakeDevice() {
    device = platformtest::LastCreatedDevice();
    if (device == nullptr) {
      return false;
    }
    device->GetImmediateContext(context.Put());
    return true;
  }

  void TearDown() override {
    // What the scene left bound keeps nothing alive past its Shutdown, but
    // the test's own reads hold the context.
    context.Reset();
    device = nullptr;
    SceneTest::TearDown();
  }

  std::vector<unsigned char> ReadBuffer(ID3D11Buffer* buffer, CallSite site = CallSite::Here()) {
    return ReadBufferBytes(device, context.Get(), buffer, site);
  }

  // The two records the last draw left bound to the vertex stage.
  void ReadConstants(MatrixConstants* matrices, LightMaterialConstants* lightMaterial) {
    ID3D11Buffer* bound[2] = {};
    context->VSGetConstantBuffers(0, 2, bound);
    ComRef<ID3D11Buffer> matrixBuffer(bound[0]);
    ComRef<ID3D11Buffer> lightMaterialBuffer(bound[1]);
    ASSERT_TRUE(matrixBuffer);
    ASSERT_TRUE(lightMaterialBuffer);
    std::vector<unsigned char> bytes = ReadBuffer(matrixBuffer.Get());
    ASSERT_EQ(bytes.size(), sizeof(MatrixConstants));
    std::memcpy(matrices, bytes.data(), sizeof(MatrixConstants));
    bytes = ReadBuffer(lightMaterialBuffer.Get());
    ASSERT_EQ(bytes.size(), LightMaterialBufferSize);
    std::memcpy(lightMaterial, bytes.data(), sizeof(LightMaterialConstants));
  }

  LightMaterialConstants FrameRecord() {
    MatrixConstants matrices;
    LightMaterialConstants lightMaterial;
    std::memset(&lightMaterial, 0, sizeof(lightMaterial));
    ReadConstants(&matrices, &lightMaterial);
    return lightMaterial;
  }

  Image BackBuffer(CallSite site = CallSite::Here()) {
    ComRef<ID3D11RenderTargetView> target;
    context->OMGetRenderTargets(1, target.Put(), nullptr);
    if (!target) {
      ADD_FAILURE_AT(site.file, site.line) << "No render target is bound.";
      return {};
    }
    ID3D11Resource* resource = nullptr;
    target->GetResource(&resource);
    ComRef<ID3D11Texture2D> backBuffer;
    resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.Put()));
    resource->Release();
    return ReadColors(device, context.Get(), backBuffer.Get(), site);
  }

  ID3D11Device* device = nullptr;
  ComRef<ID3D11DeviceContext> context;
};

// One step of the start failing at one of its platform calls. The failed
// step keeps what it made before the failing call, and the scene all the
// steps before it.
struct FailingStep {
  const char* step;
  const char* firstCall;  // of the step, in a good start
  int firstNth;
  const char* operation;  // the call that fails
  int nth;
  int keptByStep;  // platform objects the failed step made before it failed
  BoxList boxes;
};

TEST_F(SceneFaultTest, AFailedStepShowsItsMessageLastAndLeavesOnlyWhatWasBuilt) {
  const FailingStep steps[] = {
      {"direct3D",
       CreateDXGIFactoryCall,
       1,
       CreateDXGIFactoryCall,
       1,
       0,
       {L"trace", ErrorBox(L"Could not initialize Direct3D")}},
      // The models' vertex and index buffers are buffers 1 to 8.
      {"model",
       CreateBuffer,
       1,
       CreateBuffer,
       1,
       0,
       {L"trace", ErrorBox(L"Could not initialize the model object.")}},
      {"axisModel",
       CreateBuffer,
       3,
       CreateBuffer,
       3,
       0,
       {L"trace", ErrorBox(L"Could not initialize the axis model object.")}},
      {"planeModel",
       CreateBuffer,
       5,
       CreateBuffer,
       5,
       0,
       {L"trace", ErrorBox(L"Could not initialize the plane model object.")}},
      {"planeModel's index buffer",
       CreateBuffer,
       5,
       CreateBuffer,
       6,
       1,
       {L"trace", ErrorBox(L"Could not initialize the plane model object.")}},
      {"cubeModel",
       CreateBuffer,
       7,
       CreateBuffer,
       7,
       0,
       {L"trace", ErrorBox(L"Could not initialize the cube model object.")}},
      // The compiled code of a failed shader goes at once.
      {"colorShader",
       Compile,
       1,
       CreateVertexShader,
       1,
       0,
       {L"trace", ErrorBox(L"Could not initialize the color shader object.")}},
      // A failed compile without messages reads as a missing file.
      {"lightShader",
       Compile,
       3,
       Compile,
       3,
       0,
       {L"trace", L"Missing Shader File: light.vs",
        ErrorBox(L"Could not initialize the light shader object.")}},
  };

  // A good start, recorded: what was alive as each step began.
  platformtest::RecordCalls();
  ASSERT_TRUE(Initialize());
  const std::vector<std::string> goodCalls = platformtest::RecordedCalls();
  const std::vector<long> goodLive = platformtest::LiveObjectsAtRecordedCalls();
  graphics.Shutdown();
  ASSERT_EQ(platformtest::LiveObjectCount(), liveAtStart);

  HRESULT result = static_cast<HRESULT>(0x80FF0300u);
  long lastStepStart = -1;
  for (const FailingStep& step : steps) {
    SCOPED_TRACE(step.step);
    const int first = IndexOfCall(goodCalls, step.firstCall, step.firstNth);
    ASSERT_GE(first, 0);
    const long builtBefore = goodLive[first];
    // No step begins with less built than the one before it.
    EXPECT_GE(builtBefore, lastStepStart);
    lastStepStart = builtBefore;

    platformtest::ClearFaults();
    ClearCaptures();
    platformtest::RecordCalls();
    result++;
    platformtest::FailCall(step.operation, result, step.nth);

    EXPECT_FALSE(Initialize());

    EXPECT_EQ(Boxes(), step.boxes);
    const auto traces = platformtest::CapturedTraces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].result, result) << HrText(traces[0].result);
    // Nothing was attempted after the failing call.
    const std::vector<std::string> calls = platformtest::RecordedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), step.operation);
    EXPECT_EQ(CountOf(calls, step.operation), step.nth);
    // The earlier steps' objects, and the failed step's own, are all there.
    EXPECT_EQ(platformtest::LiveObjectCount(), builtBefore + step.keptByStep);
    // The camera, step 2, is there once the Direct3D object was built.
    EXPECT_EQ(graphics.camera != nullptr, std::string(step.step) != "direct3D");

    graphics.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    EXPECT_EQ(graphics.camera, nullptr);
    graphics.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    EXPECT_EQ(Boxes().size(), step.boxes.size()) << "Shutdown shows nothing";
  }
}

TEST_F(SceneFaultTest, ARebuildReleasesTheWholeFirstSceneBeforeBuildingTheSecond) {
  ASSERT_TRUE(Initialize());
  const long complete = platformtest::LiveObjectCount();
  EXPECT_GT(complete, liveAtStart);
  ASSERT_TRUE(graphics.Frame());

  platformtest::RecordCalls();
  ASSERT_TRUE(Initialize());
  const std::vector<std::string> calls = platformtest::RecordedCalls();
  const std::vector<long> live = platformtest::LiveObjectsAtRecordedCalls();
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(calls.size(), live.size());
  // The new scene's first platform object is its DXGI factory; by then the
  // old scene had released all of its own.
  EXPECT_EQ(calls.front(), CreateDXGIFactoryCall);
  EXPECT_EQ(live.front(), liveAtStart);
  // One complete scene, which draws.
  EXPECT_EQ(platformtest::LiveObjectCount(), complete);
  EXPECT_EQ(CountOf(calls, "D3D11CreateDevice"), 1);
  EXPECT_EQ(CountOf(calls, CreateBuffer), 11);
  EXPECT_EQ(CountOf(calls, Compile), 4);
  EXPECT_TRUE(graphics.Frame());
}

TEST_F(SceneFaultTest, TheFirstFrameHandsTheShaderTheStartCameraLightAndMaterial) {
  ASSERT_TRUE(Initialize());
  ASSERT_TRUE(graphics.Frame());
  ASSERT_TRUE(TakeDevice());
  MatrixConstants matrices;
  LightMaterialConstants record;
  ASSERT_NO_FATAL_FAILURE(ReadConstants(&matrices, &record));

  const D3DXVECTOR3 white(1.0f, 1.0f, 1.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.cameraPosition, D3DXVECTOR3(8.0f, 3.0f, -20.0f), 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.lightPosition, D3DXVECTOR3(5.0f, 3.0f, -1.0f), 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.lightSecondColor, white, 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.lightFirstColor, white, 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.Ke, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.Ka, white, 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.Kd, white, 0.0f);
  EXPECT_PRED_FORMAT3(VectorNear, record.Ks, white, 0.0f);
  EXPECT_EQ(record.specularPower, 5.0f);

  // The matrices, transposed: the identity world, the start camera's view
  // and the 800 x 600 projection.
  D3DXMATRIX identity, view, projection;
  D3DXMatrixIdentity(&identity);
  CameraClass start;
  start.SetPosition(D3DXVECTOR3(8.0f, 3.0f, -20.0f));
  start.GetViewMatrix(view);
  D3DXMatrixTranspose(&view, &view);
  D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(D3DX_PI) / 4.0f, 800.0f / 600.0f, 0.1f,
                             1000.0f);
  D3DXMatrixTranspose(&projection, &projection);
  EXPECT_PRED_FORMAT3(MatrixNear, matrices.world, identity, 0.0f);
  EXPECT_PRED_FORMAT3(MatrixNear, matrices.view, view, 1e-6f);
  EXPECT_PRED_FORMAT3(MatrixNear, matrices.projection, projection, 1e-6f);
}

TEST_F(SceneFaultTest, TheRecordFollowsTheCameraInTheSameFrame) {
  ASSERT_TRUE(Initialize());
  ASSERT_TRUE(TakeDevice());
  // As the frame control moves it: walks, strafes, flies and turns.
  struct Move {
    const char* what;
    void (*apply)(CameraClass*);
  };
  const Move moves[] = {{"walk", [](CameraClass* camera) { camera->Walk(-0.1f); }},
                        {"strafe", [](CameraClass* camera) { camera->Strafe(2.5f); }},
                        {"fly", [](CameraClass* camera) { camera->Fly(-1.0f); }},
                        {"turn and walk",
                         [](CameraClass* camera) {
                           camera->Yaw(0.5f);
                           camera->Walk(3.0f);
                         }},
                        {"reset", [](CameraClass* camera) {
                           camera->Reset();
                           camera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -10.0f));
                         }}};
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    move.apply(graphics.camera);
    D3DXVECTOR3 position;
    graphics.camera->GetPosition(position);
    ASSERT_TRUE(graphics.Frame());
    EXPECT_PRED_FORMAT3(VectorNear, FrameRecord().cameraPosition, position, 0.0f);
  }
}

TEST_F(SceneFaultTest, ARebuildBringsTheCameraBackAndUsesTheNewProjection) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{800, 600}, {1000, 500}, {400, 600}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    context.Reset();
    ASSERT_TRUE(Initialize(size.width, size.height));
    ASSERT_TRUE(TakeDevice());
    ASSERT_TRUE(graphics.Frame());
    MatrixConstants matrices;
    LightMaterialConstants record;
    ASSERT_NO_FATAL_FAILURE(ReadConstants(&matrices, &record));
    EXPECT_PRED_FORMAT3(VectorNear, record.cameraPosition, D3DXVECTOR3(8.0f, 3.0f, -20.0f), 0.0f);
    EXPECT_PRED_FORMAT3(VectorNear, record.lightPosition, D3DXVECTOR3(5.0f, 3.0f, -1.0f), 0.0f);
    // A quarter-turn field of view on the vertical; the width follows the
    // aspect of the new size.
    const float yScale = 1.0f / std::tan(static_cast<float>(D3DX_PI) / 8.0f);
    EXPECT_NEAR(matrices.projection._22, yScale, 1e-5f);
    EXPECT_NEAR(matrices.projection._11, yScale * size.height / size.width, 1e-5f);

    // Moved before the next rebuild, which must put it back.
    graphics.camera->Strafe(4.0f);
    graphics.camera->Pitch(0.3f);
  }
}

TEST_F(SceneFaultTest, EachFrameDrawsThePlanesSixIndicesAndPresentsOnce) {
  ASSERT_TRUE(Initialize());
  ASSERT_TRUE(TakeDevice());
  for (int frame = 0; frame < 3; frame++) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const long draws = platformtest::DrawIndexedCalls();
    const long long indices = platformtest::IndicesDrawn();
    const long presents = platformtest::PresentCount();
    ASSERT_TRUE(graphics.Frame());
    EXPECT_EQ(platformtest::DrawIndexedCalls() - draws, 1);
    EXPECT_EQ(platformtest::IndicesDrawn() - indices, 6);
    EXPECT_EQ(platformtest::PresentCount() - presents, 1);
  }

  // Drawn from the plane's buffers: six 32-bit indices over four vertices
  // of position and normal, the same bytes a plane model of its own holds.
  ComRef<ID3D11Buffer> vertexBuffer, indexBuffer;
  UINT stride = 0, offset = 0, indexOffset = 0;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  context->IAGetVertexBuffers(0, 1, vertexBuffer.Put(), &stride, &offset);
  context->IAGetIndexBuffer(indexBuffer.Put(), &indexFormat, &indexOffset);
  context->IAGetPrimitiveTopology(&topology);
  ASSERT_TRUE(vertexBuffer);
  ASSERT_TRUE(indexBuffer);
  EXPECT_EQ(stride, 24u);
  EXPECT_EQ(indexFormat, DXGI_FORMAT_R32_UINT);
  EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const std::vector<unsigned char> vertices = ReadBuffer(vertexBuffer.Get());
  const std::vector<unsigned char> indices = ReadBuffer(indexBuffer.Get());
  EXPECT_EQ(vertices.size(), 4u * 24u);
  EXPECT_EQ(indices.size(), 6u * 4u);

  PlaneModelClass plane;
  ASSERT_TRUE(plane.Initialize(device));
  plane.Render(context.Get());
  context->IAGetVertexBuffers(0, 1, vertexBuffer.Put(), &stride, &offset);
  context->IAGetIndexBuffer(indexBuffer.Put(), &indexFormat, &indexOffset);
  EXPECT_EQ(ReadBuffer(vertexBuffer.Get()), vertices);
  EXPECT_EQ(ReadBuffer(indexBuffer.Get()), indices);
  vertexBuffer.Reset();
  indexBuffer.Reset();
  context->ClearState();
  plane.Shutdown();
}

TEST_F(SceneFaultTest, AFailedMapEndsTheFrameClearedButUndrawnAndUnpresented) {
  ASSERT_TRUE(Initialize());
  ASSERT_TRUE(TakeDevice());
  ASSERT_TRUE(graphics.Frame());

  // A drawn frame fails the check that the failed frames must pass: the
  // floor covers the lower part of what it presented.
  platformtest::PresentedFrame shown;
  ASSERT_TRUE(platformtest::LastPresentedFrame(window, &shown));
  Image presented;
  presented.width = shown.width;
  presented.height = shown.height;
  presented.pixels.resize(shown.pixels.size());
  std::memcpy(presented.pixels.data(), shown.pixels.data(), shown.pixels.size() * 4);
  EXPECT_NONFATAL_FAILURE(EXPECT_RECT_COLOR(presented, (PixelRect{0, 0, 800, 600}), DarkBlue),
                          "pixels differ");

  // The matrices' map, then the light and material's.
  for (int nth = 1; nth <= 2; nth++) {
    SCOPED_TRACE(nth == 1 ? "matrix buffer" : "light-material buffer");
    ClearCaptures();
    const long draws = platformtest::DrawIndexedCalls();
    const long presents = platformtest::PresentCount();
    platformtest::FailCall(Map, E_OUTOFMEMORY, nth);

    EXPECT_FALSE(graphics.Frame());
    platformtest::ClearFaults();

    EXPECT_EQ(platformtest::DrawIndexedCalls(), draws);
    EXPECT_EQ(platformtest::PresentCount(), presents);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    Image backBuffer = BackBuffer();
    ASSERT_EQ(backBuffer.width, 800u);
    EXPECT_RECT_COLOR(backBuffer, (PixelRect{0, 0, 800, 600}), DarkBlue);
  }

  // Nothing is broken: the next frame draws and presents.
  const long presents = platformtest::PresentCount();
  EXPECT_TRUE(graphics.Frame());
  EXPECT_EQ(platformtest::PresentCount(), presents + 1);
}

}  // namespace
