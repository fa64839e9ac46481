/*
 * Passes settings to DxbcProcess's static calls and reads its process id and stop count back,
 * keeping no state here.
 */
#include <platformtest/dxbcseam.h>

#include "compiler/dxbcprocess.h"

namespace platformtest {

void UseDxbcTranslator(const std::string& program) {
  DxbcProcess::UseProgram(program);
}

void SetDxbcTimeLimit(std::chrono::milliseconds limit) {
  DxbcProcess::SetTimeLimit(limit);
}

void SetDxbcLimits(unsigned memoryMiB, unsigned cpuSeconds) {
  DxbcProcess::SetProgramLimits(memoryMiB, cpuSeconds);
}

int RunningDxbcTranslator() {
  // The cast gives the plain int that the seam's header declares.
  return static_cast<int>(DxbcProcess::RunningProgram());
}

long DxbcTranslatorStops() {
  return DxbcProcess::Stops();
}

}  // namespace platformtest
