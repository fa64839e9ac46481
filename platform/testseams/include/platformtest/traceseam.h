#pragma once

#include <string>
#include <vector>

#include <windows.h>

// Records every DXTraceW call with what it was given; the trace still
// writes its line and shows its box (the window seam captures those). Both
// builds.
namespace platformtest {

struct CapturedTrace {
  std::string file;
  DWORD line;
  HRESULT result;
  std::wstring text;
  BOOL showMessageBox;
};

// From now on, and forgetting what was recorded before.
void CaptureTraces();
std::vector<CapturedTrace> CapturedTraces();
void StopCapturingTraces();

}  // namespace platformtest
