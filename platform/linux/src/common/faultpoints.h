#pragma once

#include <windows.h>

// Named operations of the platform that a test can make fail. Each operation
// calls Check with its name (for instance "ID3D11Device::CreateBuffer") before
// doing anything, and returns the answer when it is a failure.
class FaultPoints {
public:
  static HRESULT Check(const char* operation) { return armed ? Consult(operation) : S_OK; }

private:
  friend class FaultRegistry;
  // Set while a test has armed a fault or keeps a record of the calls: the
  // viewer's own calls cost this one test.
  static inline bool armed = false;
  static HRESULT Consult(const char* operation);
};
