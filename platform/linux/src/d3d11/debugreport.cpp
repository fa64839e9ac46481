#include "debugreport.h"

#include <cstdio>

void DebugReport::Refused(bool debugDevice, const char* call, const char* rule) {
  if (!debugDevice) {
    return;
  }
  // One write, so that lines from other threads do not interleave with it.
  std::fprintf(stderr, "D3D11 ERROR: %s: %s\n", call, rule);
}
