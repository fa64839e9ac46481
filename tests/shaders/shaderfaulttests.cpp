/*
 * Arms one failure at a time, by operation name and occurrence, runs a shader's Initialize or
 * Render, and compares traces, boxes, recorded calls and live objects with what is expected. The
 * step tables serve two tests: one expects a successful start to record its calls in table order,
 * the other fails each row in turn. The draw tests fail buffer maps instead and read the render
 * target back to see whether the triangle appeared. Faults, captures and recorded calls belong to
 * the platform layer rather than to a test, so they are reset between rounds.
 */
#include <set>
#include <string>
#include <vector>

#include <d3dx10math.h>
#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "hresult.h"
#include "shaderfixture.h"

// The shader classes against the Linux platform's fault points: every step
// that can fail, and the maps of every draw.
namespace {

const char* const Compile = "D3DX11CompileFromFileW";
const char* const CreateVertexShader = "ID3D11Device::CreateVertexShader";
const char* const CreatePixelShader = "ID3D11Device::CreatePixelShader";
const char* const CreateInputLayout = "ID3D11Device::CreateInputLayout";
const char* const CreateBuffer = "ID3D11Device::CreateBuffer";
const char* const Map = "ID3D11DeviceContext::Map";

struct FailingStep {
  const char* operation;
  // Counts calls of this operation alone, from 1. {CreateBuffer, 2, 4} is the second buffer,
  // reached when two shaders, the input layout and the first buffer exist.
  int nth;
  int objectsMade;  // by the steps before it
};

// In the order the steps run; the colour shader has one buffer.
const FailingStep lightSteps[] = {
    {Compile, 1, 0},           {Compile, 2, 0},           {CreateVertexShader, 1, 0},
    {CreatePixelShader, 1, 1}, {CreateInputLayout, 1, 2}, {CreateBuffer, 1, 3},
    {CreateBuffer, 2, 4},
};
const FailingStep colorSteps[] = {
    {Compile, 1, 0},           {Compile, 2, 0},           {CreateVertexShader, 1, 0},
    {CreatePixelShader, 1, 1}, {CreateInputLayout, 1, 2}, {CreateBuffer, 1, 3},
};

std::vector<FailingStep> StepsOf(const ShaderKind& kind) {
  // Kinds are told apart by address, so a copy of LightShader would get the colour steps.
  if (&kind == &LightShader) {
    return std::vector<FailingStep>(std::begin(lightSteps), std::end(lightSteps));
  }
  return std::vector<FailingStep>(std::begin(colorSteps), std::end(colorSteps));
}

// Keeps the order and the repeats, so two compiles stay two entries; the set only decides which
// operations count as steps.
std::vector<std::string> StepCallsOf(const std::vector<std::string>& recorded) {
  const std::set<std::string> steps = {Compile, CreateVertexShader, CreatePixelShader,
                                       CreateInputLayout, CreateBuffer};
  std::vector<std::string> calls;
  for (const std::string& call : recorded) {
    if (steps.count(call) != 0) {
      calls.push_back(call);
    }
  }
  return calls;
}

D3DXMATRIX Identity() {
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  return matrix;
}

TEST_F(ShaderTest, InitializeMakesItsCallsInOrder) {
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    platformtest::RecordCalls();
    ASSERT_TRUE(Initialize(*kind));
    // One entry for each row, repeats included: seven for the light shader, six for the colour
    // shader.
    std::vector<std::string> expected;
    for (const FailingStep& step : StepsOf(*kind)) {
      expected.push_back(step.operation);
    }
    EXPECT_EQ(StepCallsOf(platformtest::RecordedCalls()), expected);
    // A complete start has one object more than the last row lists before its step: 4 + 1 = 5 for
    // light, 3 + 1 = 4 for colour.
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart + kind->objects);
    Shutdown(*kind);
    platformtest::ClearFaults();
  }
}

TEST_F(ShaderTest, EachFailedStepIsTracedAndLeavesOnlyWhatWasMade) {
  // The high bit makes this a failure code. Declared outside both loops, it keeps counting: the
  // light steps get 0x80FF0101 to 0x80FF0107, the colour steps 0x80FF0108 to 0x80FF010D.
  HRESULT result = static_cast<HRESULT>(0x80FF0100u);
  for (const ShaderKind* kind : BothShaders) {
    // A set, so two steps traced from the same line would leave it smaller than the step table.
    std::set<DWORD> tracedLines;
    for (const FailingStep& step : StepsOf(*kind)) {
      SCOPED_TRACE(std::string(kind->name) + ": " + step.operation + " #" +
                   std::to_string(step.nth));
      platformtest::ClearFaults();
      platformtest::CaptureTraces();
      platformtest::CaptureMessageBoxes();
      platformtest::RecordCalls();
      // A result of its own for each step, so that the trace shows whose it is.
      result++;
      platformtest::FailCall(step.operation, result, step.nth);

      EXPECT_FALSE(Initialize(*kind));

      const auto traces = platformtest::CapturedTraces();
      ASSERT_EQ(traces.size(), 1u);
      EXPECT_EQ(traces[0].result, result) << HrText(traces[0].result);
      // Searched for rather than compared, because the traced name may have a directory in front.
      EXPECT_NE(traces[0].file.find(kind->sourceFile), std::string::npos) << traces[0].file;
      EXPECT_EQ(traces[0].text, L"result");
      EXPECT_EQ(traces[0].showMessageBox, TRUE);
      tracedLines.insert(traces[0].line);

      // A failed compile without messages reads as a missing file.
      std::vector<std::wstring> boxes = {L"trace"};
      // Making one side a std::string compares the text; two plain pointers would compare
      // addresses.
      if (step.operation == std::string(Compile)) {
        // The vertex shader is compiled first and the pixel shader second, so nth tells which file
        // the box names.
        const std::wstring missing =
            L"Missing Shader File: " + Wide(step.nth == 1 ? kind->vsFile : kind->psFile);
        // With traceFirst the list becomes trace, missing file; without it, missing file, trace.
        boxes.insert(kind->traceFirst ? boxes.end() : boxes.begin(), missing);
      }
      EXPECT_EQ(Boxes(), boxes);
      // Nothing after the failed step was attempted.
      const auto calls = StepCallsOf(platformtest::RecordedCalls());
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back(), step.operation);
      EXPECT_FALSE(FileExists("shader-error.txt"));

      // What was made stays until Shutdown; the compiled code does not.
      EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart + step.objectsMade);
      Shutdown(*kind);
      EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
      // A second Shutdown must not release anything twice.
      Shutdown(*kind);
      EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    }
    // Each step is traced from a check of its own.
    EXPECT_EQ(tracedLines.size(), StepsOf(*kind).size()) << kind->name;
  }
}

TEST_F(ShaderTest, ShutdownOfANeverInitializedShaderDoesNothing) {
  for (const ShaderKind* kind : BothShaders) {
    Shutdown(*kind);
    Shutdown(*kind);
  }
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
}

// The middle of the fixture's triangle.
const PixelRect Middle{30, 22, 34, 26};

TEST_F(ShaderDrawTest, AFailedMapOfTheLightShaderDrawsNothingAndIsNotTraced) {
  ASSERT_TRUE(Initialize(LightShader));
  const D3DXVECTOR3 white(1, 1, 1), eye(0, 0, -10);

  // First the matrices' map, then the light and material's.
  for (int nth = 1; nth <= 2; nth++) {
    SCOPED_TRACE(nth == 1 ? "matrix buffer" : "light-material buffer");
    // This also unbinds the target and viewport from SetUp and the triangle's buffers, so all of
    // them are bound again before the draw.
    context->ClearState();
    ID3D11RenderTargetView* views[] = {targetView.Get()};
    context->OMSetRenderTargets(1, views, nullptr);
    D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(Width), static_cast<float>(Height), 0, 1};
    context->RSSetViewports(1, &viewport);
    ASSERT_NO_FATAL_FAILURE(BindTriangle(LightShader));
    Clear();
    platformtest::CaptureTraces();
    platformtest::CaptureMessageBoxes();
    platformtest::FailCall(Map, E_OUTOFMEMORY, nth);

    EXPECT_FALSE(lightShader.Render(context.Get(), 3, Identity(), Identity(), Identity(), eye,
                                    white, white, eye, white, white, white, white, 5));
    platformtest::ClearFaults();
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    EXPECT_TRUE(Boxes().empty());

    // The matrices were written and bound before the second map failed.
    ID3D11Buffer* bound[2] = {};
    // VSGetConstantBuffers adds a reference to each buffer it returns. Those have to be released
    // again, or the object count in TearDown would not match.
    context->VSGetConstantBuffers(0, 2, bound);
    ComRef<ID3D11Buffer> matrices(bound[0]);
    ComRef<ID3D11Buffer> lightMaterial(bound[1]);
    // In round 1 nothing was bound yet, so slot 0 is empty; in round 2 it holds the matrices. Slot
    // 1 stays empty in both.
    EXPECT_EQ(static_cast<bool>(matrices), nth == 2);
    EXPECT_FALSE(lightMaterial);
    // An empty vertex shader slot shows that Render gave up before it set its shaders.
    ComRef<ID3D11VertexShader> vertexShader;
    context->VSGetShader(vertexShader.Put(), nullptr, nullptr);
    EXPECT_FALSE(vertexShader);

    // Middle lies inside the triangle, so a draw would have replaced the clear colour there.
    CheckRect(__FILE__, __LINE__, ReadBack(), Middle, ClearColor, 1);
  }

  // The same call draws once the maps succeed.
  ASSERT_TRUE(lightShader.Render(context.Get(), 3, Identity(), Identity(), Identity(), eye, white,
                                 white, eye, white, white, white, white, 5));
  CheckRect(__FILE__, __LINE__, ReadBack(), Middle, {1, 1, 1, 1}, 1);
}

TEST_F(ShaderDrawTest, AFailedMapOfTheColorShaderIsTracedAndDrawsNothing) {
  ASSERT_TRUE(Initialize(ColorShader));
  ASSERT_NO_FATAL_FAILURE(BindTriangle(ColorShader));
  platformtest::CaptureTraces();
  platformtest::CaptureMessageBoxes();
  // Differs from the results of the Initialize steps, so the trace can only belong to this map.
  const HRESULT result = static_cast<HRESULT>(0x80FF0200u);
  platformtest::FailCall(Map, result, 1);

  EXPECT_FALSE(colorShader.Render(context.Get(), 3, Identity(), Identity(), Identity()));
  platformtest::ClearFaults();

  const auto traces = platformtest::CapturedTraces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].result, result) << HrText(traces[0].result);
  EXPECT_NE(traces[0].file.find("colorshaderclass.cpp"), std::string::npos) << traces[0].file;
  EXPECT_EQ(traces[0].text, L"result");
  EXPECT_EQ(traces[0].showMessageBox, TRUE);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"trace"});
  CheckRect(__FILE__, __LINE__, ReadBack(), Middle, ClearColor, 1);

  // The same call draws once the map succeeds.
  ASSERT_TRUE(colorShader.Render(context.Get(), 3, Identity(), Identity(), Identity()));
  // White, because the fixture gives each vertex of the colour triangle the colour 1, 1, 1, 1.
  CheckRect(__FILE__, __LINE__, ReadBack(), Middle, {1, 1, 1, 1}, 1);
}

}  // namespace
