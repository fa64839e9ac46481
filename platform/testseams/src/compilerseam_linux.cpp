#include <platformtest/compilerseam.h>

#include "compiler/compilerprocess.h"

namespace platformtest {

void UseCompilerProgram(const std::string& program) {
  CompilerProcess::UseProgram(program);
}

void SetCompileTimeLimit(std::chrono::milliseconds limit) {
  CompilerProcess::SetTimeLimit(limit);
}

void SetCompilerLimits(unsigned memoryMiB, unsigned cpuSeconds) {
  CompilerProcess::SetProgramLimits(memoryMiB, cpuSeconds);
}

int RunningCompiler() {
  return static_cast<int>(CompilerProcess::RunningProgram());
}

void StartCompilerAhead() {
  CompilerProcess::StartAhead();
}

long CompilerStops() {
  return CompilerProcess::Stops();
}

}  // namespace platformtest
