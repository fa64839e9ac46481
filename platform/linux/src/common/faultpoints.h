#pragma once

#include <windows.h>

// Named operations of the platform that a test can make fail. Each operation
// calls Check with its name (for instance "ID3D11Device::CreateBuffer") before
// doing anything, and returns the answer when it is a failure.
class FaultPoints {
public:
  static HRESULT Check(const char* operation);
};
