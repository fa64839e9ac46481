#pragma once

#include <d3d11.h>
#include <windows.h>

// The one line a debug device writes for each call it refuses or draw it
// drops, naming the call and the rule it broke, as the debug layers of
// Direct3D and DXGI do; a device made without D3D11_CREATE_DEVICE_DEBUG
// stays silent. DXGI's calls say so when their device is a debug one.
class DebugReport {
public:
  // "D3D11 ERROR: <call>: <rule>" on stderr when debugDevice, or "DXGI
  // ERROR: ..." for a call of an IDXGI interface.
  // Cold: the paths that lead here are laid out away from the hot ones.
  [[gnu::cold]] static void Refused(bool debugDevice, const char* call, const char* rule);
  // The same for the call "<interfaceName>::<method>".
  [[gnu::cold]] static void Refused(bool debugDevice, const char* interfaceName, const char* method,
                                    const char* rule);
  // "D3D11 WARNING: <call>: <what>": for a call that does what Direct3D's
  // runtime does in its place (a hazard it resolves), not what was asked.
  [[gnu::cold]] static void Warned(bool debugDevice, const char* call, const char* what);
  // The same, naming object by its debug name (WKPDID_D3DDebugObjectName)
  // where it has one: "... <rule> (object "<name>")".
  [[gnu::cold]] static void Refused(bool debugDevice, const char* call, const char* rule,
                                    ID3D11DeviceChild* object);

  // For checks that leave the telling to their caller: names the broken
  // rule in *rule and answers hr.
  static HRESULT Broken(const char** rule, HRESULT hr, const char* text) {
    *rule = text;
    return hr;
  }
};
