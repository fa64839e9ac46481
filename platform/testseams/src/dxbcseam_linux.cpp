#include <platformtest/dxbcseam.h>

#include "compiler/dxbcprocess.h"

namespace platformtest {

void UseDxbcTranslator(const std::string& program) {
  DxbcProcess::UseProgram(program);
}

void SetDxbcTimeLimit(std::chrono::milliseconds limit) {
  DxbcProcess::SetTimeLimit(limit);
}

long DxbcTranslatorStops() {
  return DxbcProcess::Stops();
}

}  // namespace platformtest
