/*
 * Passes the program choice, time limit, early start and stop count straight to CompilerProcess's
 * static calls, keeping no state here and checking no argument.
 */
#include <platformtest/compilerseam.h>

#include "compiler/compilerprocess.h"

namespace platformtest {

void UseCompilerProgram(const std::string& program) {
  CompilerProcess::UseProgram(program);
}

void SetCompileTimeLimit(std::chrono::milliseconds limit) {
  CompilerProcess::SetTimeLimit(limit);
}

void StartCompilerAhead() {
  CompilerProcess::StartAhead();
}

long CompilerStops() {
  return CompilerProcess::Stops();
}

}  // namespace platformtest
