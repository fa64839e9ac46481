#include <platformtest/dxbcseam.h>

#include "../../linux/src/compiler/dxbcprocess.h"

namespace platformtest {

void UseDxbcTranslator(const std::string& program) {
  DxbcProcess::UseProgram(program);
}

long DxbcTranslatorStops() {
  return DxbcProcess::Stops();
}

}  // namespace platformtest
