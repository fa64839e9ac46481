// The scene built, rebuilt and torn down as the application drives it, on
// both builds: missing shader sources, failing allocations and rebuilds.

#include <iterator>
#include <string>
#include <vector>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#ifndef _WIN32
#include <platformtest/faultseam.h>
#endif

#include "failingallocation.h"
#include "mathassertions.h"
#include "scenefixture.h"

namespace {

using BoxList = std::vector<std::wstring>;

TEST_F(SceneTest, StartsWithoutAMessageAndRendersFrames) {
  ASSERT_TRUE(Initialize());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  ASSERT_NE(graphics.camera, nullptr);
  for (int frame = 0; frame < 3; frame++) {
    EXPECT_TRUE(graphics.Frame()) << "frame " << frame;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SceneTest, ShutdownOfAnEmptySceneAndASecondShutdownDoNothing) {
  graphics.Shutdown();
  graphics.Shutdown();
  EXPECT_EQ(graphics.camera, nullptr);
  ASSERT_TRUE(Initialize());
  graphics.Shutdown();
  EXPECT_EQ(graphics.camera, nullptr);
  graphics.Shutdown();
  EXPECT_TRUE(Boxes().empty());
  // An emptied scene builds again.
  ASSERT_TRUE(Initialize());
  EXPECT_TRUE(graphics.Frame());
}

TEST_F(SceneTest, ASecondInitializeLeavesOneCompleteScene) {
  ASSERT_TRUE(Initialize());
  graphics.camera->Walk(3.0f);
  ASSERT_TRUE(graphics.Frame());
  ASSERT_TRUE(Initialize(640, 480));
  ASSERT_NE(graphics.camera, nullptr);
  // The moved camera went with the first scene.
  D3DXVECTOR3 position;
  graphics.camera->GetPosition(position);
  EXPECT_PRED_FORMAT3(VectorNear, position, D3DXVECTOR3(8.0f, 3.0f, -20.0f), 0.0f);
  EXPECT_TRUE(graphics.Frame());
  EXPECT_TRUE(Boxes().empty());
}

// A source missing from the working directory fails its shader's step:
// the shader reports the file and the failed compile, then the scene names
// the shader. The file put back, the next build compiles it again.
TEST_F(SceneTest, AMissingShaderSourceFailsItsShadersStepUntilItIsBack) {
  const wchar_t* const ColorMessage = L"Could not initialize the color shader object.";
  const wchar_t* const LightMessage = L"Could not initialize the light shader object.";
  struct Case {
    const char* file;
    BoxList boxes;
  };
  // The colour shader shows its own box before its trace, the light shader
  // after.
  const Case cases[] = {
      {"color.vs", {L"Missing Shader File: color.vs", L"trace", ErrorBox(ColorMessage)}},
      {"color.ps", {L"Missing Shader File: color.ps", L"trace", ErrorBox(ColorMessage)}},
      {"light.vs", {L"trace", L"Missing Shader File: light.vs", ErrorBox(LightMessage)}},
      {"light.ps", {L"trace", L"Missing Shader File: light.ps", ErrorBox(LightMessage)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NO_FATAL_FAILURE(RemoveSource(c.file));
    ClearCaptures();
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(platformtest::CapturedTraces().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(RestoreSource(c.file));
    ClearCaptures();
    // From the partial scene straight into a new one.
    EXPECT_TRUE(Initialize());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(graphics.Frame());
    graphics.Shutdown();
  }
}

// The nine objects in creation order. On Linux the record of platform calls
// shows how far the start got: the devices, buffers and compiles of the
// steps before the object's.
struct Allocation {
  const char* object;
  int devices, buffers, compiles;
};
const Allocation sceneObjects[] = {
    {"direct3D", 0, 0, 0},    {"camera", 1, 0, 0},      {"model", 1, 0, 0},
    {"axisModel", 1, 2, 0},   {"planeModel", 1, 4, 0},  {"cubeModel", 1, 6, 0},
    {"colorShader", 1, 8, 0}, {"lightShader", 1, 9, 2}, {"light", 1, 11, 4},
};

#ifndef _WIN32
int CountOf(const std::vector<std::string>& calls, const char* operation) {
  int count = 0;
  for (const std::string& call : calls) {
    count += call == operation ? 1 : 0;
  }
  return count;
}
#endif

// Fails the first, second, ... nothrow allocation of a start until one
// lies beyond the start. The members allocate too (the Direct3D object its
// mode list, the models their arrays, on Linux the shader compiler and the
// Vulkan driver their own) and report that as their own failure, with the
// scene's message, or get by without it; only the scene's nine objects fail
// without any message.
TEST_F(SceneTest, AFailedAllocationOfAnyObjectEndsTheStartWithoutAMessage) {
  size_t silent = 0;
  for (int nth = 1;; nth++) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth);
    ASSERT_LT(nth, 1000);
    ClearCaptures();
#ifndef _WIN32
    platformtest::ClearFaults();
    platformtest::RecordCalls();
#endif
    allocationtest::FailNothrowAllocation(nth);
    const bool started = Initialize();
    const bool failed = allocationtest::AllocationFailed();
    allocationtest::StopFailingAllocations();
    if (!failed) {
      EXPECT_TRUE(started);
      break;
    }
    if (started) {
      EXPECT_TRUE(Boxes().empty());
      graphics.Shutdown();
      continue;
    }
    const BoxList boxes = Boxes();
    if (!boxes.empty()) {
      EXPECT_EQ(boxes.back().rfind(L"Error: Could not initialize ", 0), 0u) << boxes.back();
    } else {
      ASSERT_LT(silent, std::size(sceneObjects));
      const bool afterCamera = silent > 1;
      const Allocation& object = sceneObjects[silent++];
      SCOPED_TRACE(object.object);
      EXPECT_TRUE(platformtest::CapturedTraces().empty());
      EXPECT_EQ(graphics.camera != nullptr, afterCamera);
#ifndef _WIN32
      const std::vector<std::string> calls = platformtest::RecordedCalls();
      EXPECT_EQ(CountOf(calls, "D3D11CreateDevice"), object.devices);
      EXPECT_EQ(CountOf(calls, "ID3D11Device::CreateBuffer"), object.buffers);
      EXPECT_EQ(CountOf(calls, "D3DX11CompileFromFileW"), object.compiles);
#endif
    }
    graphics.Shutdown();
    EXPECT_EQ(graphics.camera, nullptr);
#ifndef _WIN32
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
#endif
    graphics.Shutdown();
  }
  EXPECT_EQ(silent, std::size(sceneObjects));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
