/*
 * Arms faults and reads the call record through the shared FaultRegistry instance, and asks
 * PlatformCall and LiveObjects for the rest.
 */
#include <platformtest/faultseam.h>

#include "common/faultregistry.h"
#include "common/liveobjects.h"
#include "common/platformcall.h"

namespace platformtest {

void FailCall(const std::string& operation, HRESULT result, int nth) {
  // The registry takes nth before result, the reverse of this signature. Both are integers, so
  // swapping them would still compile.
  FaultRegistry::Instance().Fail(operation, nth, result);
}

void FailAnyCall(HRESULT result, int nth) {
  FaultRegistry::Instance().FailAny(nth, result);
}

void ClearFaults() {
  FaultRegistry::Instance().Reset();
}

void RecordCalls() {
  FaultRegistry::Instance().Record(true);
}

std::vector<std::string> RecordedCalls() {
  return FaultRegistry::Instance().Calls();
}

std::vector<long> LiveObjectsAtRecordedCalls() {
  return FaultRegistry::Instance().LiveAtCalls();
}

std::vector<std::chrono::steady_clock::time_point> RecordedCallTimes() {
  return FaultRegistry::Instance().TimesOfCalls();
}

size_t RecordedCallCount() {
  // After three recorded calls this gives 3, the index the fourth will have in RecordedCalls().
  return FaultRegistry::Instance().Calls().size();
}

bool InsidePlatformCall() {
  return PlatformCall::Inside();
}

long LiveObjectCount() {
  return LiveObjects::Count();
}

}  // namespace platformtest
