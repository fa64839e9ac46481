#include "debugreport.h"

#include <cstdio>
#include <cstring>

void DebugReport::Refused(bool debugDevice, const char* call, const char* rule) {
  if (!debugDevice) {
    return;
  }
  const char* const layer = std::strncmp(call, "IDXGI", 5) == 0 ? "DXGI" : "D3D11";
  // One write, so that lines from other threads do not interleave with it.
  std::fprintf(stderr, "%s ERROR: %s: %s\n", layer, call, rule);
}

void DebugReport::Refused(bool debugDevice, const char* interfaceName, const char* method,
                          const char* rule) {
  if (!debugDevice) {
    return;
  }
  const char* const layer = std::strncmp(interfaceName, "IDXGI", 5) == 0 ? "DXGI" : "D3D11";
  std::fprintf(stderr, "%s ERROR: %s::%s: %s\n", layer, interfaceName, method, rule);
}
