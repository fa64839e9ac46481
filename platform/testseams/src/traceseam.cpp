/*
 * Copies each trace into one static vector while Record is installed as the observer; both
 * starting and stopping a capture empty it.
 */
#include <platformtest/traceseam.h>

#include "portable/traceobserver.h"

namespace {

std::vector<platformtest::CapturedTrace> traces;

void Record(const char* file, DWORD line, HRESULT result, const WCHAR* text, BOOL showMessageBox) {
  // A standard string must not be built from a null pointer, so null becomes empty text.
  traces.push_back(
      {file != nullptr ? file : "", line, result, text != nullptr ? text : L"", showMessageBox});
}

}  // namespace

namespace platformtest {

void CaptureTraces() {
  traces.clear();
  SetTraceObserver(Record);
}

std::vector<CapturedTrace> CapturedTraces() {
  return traces;
}

void StopCapturingTraces() {
  SetTraceObserver(nullptr);
  traces.clear();
}

}  // namespace platformtest
