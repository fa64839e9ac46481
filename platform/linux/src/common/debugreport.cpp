/*
 * Writes one line to stderr per refused call or warning, and nothing when debugDevice is false.
 * The two plain Refused overloads pick DXGI or D3D11 by whether the name begins with "IDXGI"; the
 * one that takes an object reads its debug name first and falls back to the plain form when there
 * is none.
 */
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

void DebugReport::Warned(bool debugDevice, const char* call, const char* what) {
  if (debugDevice) {
    std::fprintf(stderr, "D3D11 WARNING: %s: %s\n", call, what);
  }
}

void DebugReport::Refused(bool debugDevice, const char* call, const char* rule,
                          ID3D11DeviceChild* object) {
  if (!debugDevice) {
    return;
  }
  char name[256] = {};
  // Keeps the last byte for the terminator: a name of 255 bytes fits, while a longer one fails the
  // read and the line goes out unnamed.
  UINT size = sizeof(name) - 1;
  if (object == nullptr || FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name)) ||
      name[0] == '\0') {
    Refused(debugDevice, call, rule);
    return;
  }
  name[size < sizeof(name) ? size : sizeof(name) - 1] = '\0';
  std::fprintf(stderr, "D3D11 ERROR: %s: %s (object \"%s\")\n", call, rule, name);
}
