#include "debugtext.h"

#include <cstdio>
#include <string>

#include "widetext.h"

namespace {

DebugText::Catcher testCatcher = nullptr;

}  // namespace

void DebugText::Write(LPCWSTR text) {
  if (testCatcher != nullptr && testCatcher(text)) {
    return;
  }
  std::string line = WideText::ToUtf8(text);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void DebugText::SetCatcher(Catcher catcher) {
  testCatcher = catcher;
}
