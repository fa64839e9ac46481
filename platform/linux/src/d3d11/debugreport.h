#pragma once

// The one line a debug device writes for each call it refuses or draw it
// drops, naming the call and the rule it broke, as Direct3D's debug layer
// does; a device made without D3D11_CREATE_DEVICE_DEBUG stays silent.
class DebugReport {
public:
  // "D3D11 ERROR: <call>: <rule>" on stderr when debugDevice.
  static void Refused(bool debugDevice, const char* call, const char* rule);
};
