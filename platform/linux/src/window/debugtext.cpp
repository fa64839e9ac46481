/*
 * Writes debug text to standard error as UTF-8, unless a catcher set through SetCatcher takes it
 * by returning true.
 */
#include "debugtext.h"

#include <cstdio>
#include <string>

#include "common/widestring.h"

namespace {

DebugText::Catcher testCatcher = nullptr;

}  // namespace

void DebugText::Write(LPCWSTR text) {
  if (testCatcher != nullptr && testCatcher(text)) {
    return;
  }
  std::string line = Utf8FromWide(text);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void DebugText::SetCatcher(Catcher catcher) {
  testCatcher = catcher;
}
