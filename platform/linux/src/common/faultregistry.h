#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <windows.h>

// The state behind FaultPoints: which calls fail, and a record of the calls
// made since the last reset. Only the test seams change it.
class FaultRegistry {
public:
  static FaultRegistry& Instance();

  HRESULT Check(const char* operation);

  // Fails the nth call (1 = the next) of operation, counted from now.
  void Fail(const std::string& operation, int nth, HRESULT result);
  // Fails the nth checked call of any operation, counted from now.
  void FailAny(int nth, HRESULT result);
  // Clears the faults and the record; Record(true) starts keeping one.
  void Reset();
  void Record(bool on);
  const std::vector<std::string>& Calls() const { return calls; }
  // Live objects as each recorded call began, in the order of Calls.
  const std::vector<long>& LiveAtCalls() const { return liveAtCalls; }
  // When each recorded call began, in the order of Calls.
  const std::vector<std::chrono::steady_clock::time_point>& TimesOfCalls() const {
    return timesOfCalls;
  }

private:
  // Tells FaultPoints whether there is anything to consult.
  void Changed();

  struct Fault {
    std::string operation;  // empty: any operation
    int remaining;
    HRESULT result;
  };
  std::vector<Fault> faults;
  std::vector<std::string> calls;
  std::vector<long> liveAtCalls;
  std::vector<std::chrono::steady_clock::time_point> timesOfCalls;
  bool recording = false;
};
