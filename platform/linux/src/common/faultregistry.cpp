/*
 * Decides whether a named call fails by counting down the armed faults, and logs calls while
 * recording. Changes to either end in Changed, which keeps FaultPoints::armed true exactly while
 * there is something to consult.
 */
#include "faultregistry.h"

#include "faultpoints.h"
#include "liveobjects.h"
#include "platformcall.h"

FaultRegistry& FaultRegistry::Instance() {
  static FaultRegistry registry;
  return registry;
}

HRESULT FaultRegistry::Check(const char* operation) {
  if (faults.empty() && !recording) {
    return S_OK;
  }
  if (recording) {
    // Keeps the record's own allocations from counting as the platform's.
    PlatformCall::Aside seam;
    timesOfCalls.push_back(std::chrono::steady_clock::now());
    calls.emplace_back(operation);
    liveAtCalls.push_back(LiveObjects::Count());
  }
  HRESULT answer = S_OK;
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->operation.empty() || it->operation == operation) {
      // Every matching fault counts down, even after another has fired, and the earliest armed one
      // gives the answer. With nth 2, the first match leaves 1 and the second reaches 0, which
      // fires and removes the fault.
      if (--it->remaining == 0) {
        if (answer == S_OK) {
          answer = it->result;
        }
        it = faults.erase(it);
        continue;
      }
    }
    ++it;
  }
  Changed();
  return answer;
}

void FaultRegistry::Fail(const std::string& operation, int nth, HRESULT result) {
  // Raised to at least 1, since the countdown fires on reaching zero after a decrement.
  faults.push_back(Fault{operation, nth < 1 ? 1 : nth, result});
  Changed();
}

void FaultRegistry::FailAny(int nth, HRESULT result) {
  Fail(std::string(), nth, result);
}

void FaultRegistry::Reset() {
  faults.clear();
  calls.clear();
  liveAtCalls.clear();
  timesOfCalls.clear();
  recording = false;
  Changed();
}

void FaultRegistry::Record(bool on) {
  recording = on;
  Changed();
}

void FaultRegistry::Changed() {
  FaultPoints::armed = !faults.empty() || recording;
}
