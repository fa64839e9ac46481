/*
 * Holds the table of what is built and derives from it the boxes and the trace that a failed step
 * must produce. A sweep supplies where each step began; StepOfCall turns a call index into a row,
 * and ExpectedReport combines that row with the clean run's calls. Rows are compared by address,
 * so a step passed in must come from the same table as the starts.
 */
#include "buildsteps.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const char* const Compile = "D3DX11CompileFromFileW";
const char* const CompilerRun = "CompilerProcess::Compile";
const wchar_t* const CompileErrorSentence =
    L"Error compiling shader.  Check shader-error.txt for message.";

std::wstring ErrorBox(const wchar_t* message) {
  return std::wstring(L"Error: ") + message;
}

// The scene's members; the camera and the light cannot fail.
std::vector<BuildStep> MakeSceneSteps() {
  return {
      {"direct3D", L"Could not initialize Direct3D", "d3dclass", {}, false},
      {"camera", nullptr, nullptr, {}, false},
      {"model", L"Could not initialize the model object.", "modelclass", {}, false},
      {"axisModel", L"Could not initialize the axis model object.", "axismodelclass", {}, false},
      {"planeModel", L"Could not initialize the plane model object.", "planemodelclass", {}, false},
      {"cubeModel", L"Could not initialize the cube model object.", "cubemodelclass", {}, false},
      {"colorShader",
       L"Could not initialize the color shader object.",
       "colorshaderclass",
       {L"color.vs", L"color.ps"},
       true},
      {"lightShader",
       L"Could not initialize the light shader object.",
       "lightshaderclass",
       {L"light.vs", L"light.ps"},
       false},
      {"light", nullptr, nullptr, {}, false},
  };
}

}  // namespace

const std::vector<BuildStep>& SceneSteps() {
  // Built once and never changed, so pointers to its rows kept in StepStart stay valid.
  static const std::vector<BuildStep> steps = MakeSceneSteps();
  return steps;
}

const std::vector<BuildStep>& StartSteps() {
  static const std::vector<BuildStep> steps = [] {
    // The scene itself reports its failures; the application says nothing
    // for the objects it cannot allocate.
    std::vector<BuildStep> all = {{"input", nullptr, nullptr, {}, false},
                                  {"graphics", nullptr, nullptr, {}, false}};
    // These are copies: the same member has a different address here than in SceneSteps.
    for (const BuildStep& step : MakeSceneSteps()) {
      all.push_back(step);
    }
    all.push_back({"timer", nullptr, nullptr, {}, false});
    return all;
  }();
  return steps;
}

const BuildStep* StepOfCall(const std::vector<StepStart>& starts, size_t index) {
  const BuildStep* found = nullptr;
  for (const StepStart& start : starts) {
    // Needs starts in ascending order, as the last match wins. With starts at 0, 0 and 12, index 3
    // gives the second step, since the first made no calls, and index 12 gives the third.
    if (start.callsBefore <= index) {
      found = start.step;
    }
  }
  return found;
}

std::vector<std::wstring> ExpectedReport(const BuildStep& step,
                                         const std::vector<std::string>& cleanCalls,
                                         const std::vector<StepStart>& starts, size_t index) {
  std::vector<std::wstring> boxes;
  const bool inCompiler = cleanCalls[index] == CompilerRun;
  if ((cleanCalls[index] == Compile || inCompiler) && !step.compiles.empty()) {
    // Which of the step's compiles this is: the compiler program runs
    // within the compile call before it.
    size_t nth = 0;
    for (size_t i = 0; i < index; i++) {
      if (cleanCalls[i] == Compile && StepOfCall(starts, i) == &step) {
        nth++;
      }
    }
    // The compile call around this compiler run comes before index and was counted as well. For
    // the run inside the colorShader's second compile, nth is 2 and drops to 1, which names
    // color.ps.
    if (inCompiler && nth > 0) {
      nth--;
    }
    // More compiles than the table lists give a placeholder name instead of a read past the end.
    const std::wstring file = nth < step.compiles.size() ? step.compiles[nth] : L"?";
    // A compile that fails without messages reads as a missing file; the
    // compiler program's failure comes with its message.
    const std::wstring report =
        inCompiler ? file + L": " + CompileErrorSentence : L"Missing Shader File: " + file;
    if (step.reportsCompileBeforeTrace) {
      boxes = {report, L"trace"};
    } else {
      boxes = {L"trace", report};
    }
  } else {
    boxes = {L"trace"};
  }
  // The scene's own box comes last, after the member's report.
  if (step.failure != nullptr) {
    boxes.push_back(ErrorBox(step.failure));
  }
  return boxes;
}

void ExpectTraceOf(const BuildStep& step, const platformtest::CapturedTrace& trace, long result) {
  if (step.source != nullptr) {
    // Only the bare file name is compared, without folder or extension; a step with a null source
    // skips this check.
    EXPECT_EQ(std::filesystem::path(trace.file).stem().string(), step.source) << trace.file;
  }
  EXPECT_GT(trace.line, 0u);
  EXPECT_EQ(trace.result, result);
  EXPECT_EQ(trace.text, L"result");
  EXPECT_TRUE(trace.showMessageBox);
}
