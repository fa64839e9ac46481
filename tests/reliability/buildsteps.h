#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <platformtest/traceseam.h>

// What the application builds, one member after the other, and what the
// user is told when a member cannot be built: the table the sweeps derive
// their expectations from. A sweep finds for itself where each step begins
// in a build's platform calls (see StepStarts), so the table names steps
// and operations, never positions.
struct BuildStep {
  const char* object;
  // The scene's message box when the member's Initialize fails; null for
  // members that have no Initialize of their own to fail.
  const wchar_t* failure;
  // The source file (no folder, no extension) that traces the member's
  // failed platform calls.
  const char* source;
  // The shader sources the member compiles, in order, and whether it tells
  // the user about a failed compile before tracing it.
  std::vector<std::wstring> compiles;
  bool reportsCompileBeforeTrace;
};

// The members in the order they are allocated: the application's, with the
// scene's between the keyboard table and the timer, or the scene's alone.
const std::vector<BuildStep>& StartSteps();
const std::vector<BuildStep>& SceneSteps();

// Where each step of a build begins, as the number of platform calls made
// before it. A member whose allocation fails ends the build at once and
// without a word, so a build whose nth allocation failed silently tells
// where the next step began.
struct StepStart {
  const BuildStep* step;  // null beyond the table
  size_t callsBefore;
};

// The step that platform call index (from 0) of a build belongs to: the
// last one begun by then. Null when no step is known for it.
const BuildStep* StepOfCall(const std::vector<StepStart>& starts, size_t index);

// What the user sees, in order ("trace" for the error trace's own box), when
// call index of a clean build's record fails: a compile call with no
// compiler messages, the compiler program with its message. The step
// decides the scene's message, and a compile the file name and the order
// of the compile report.
std::vector<std::wstring> ExpectedReport(const BuildStep& step,
                                         const std::vector<std::string>& cleanCalls,
                                         const std::vector<StepStart>& starts, size_t index);

// Checks one trace of a failed call made by step's member: its source file,
// its result, the text "result" and a message box.
void ExpectTraceOf(const BuildStep& step, const platformtest::CapturedTrace& trace, long result);
