/*
 * Copies the seam's recorded calls that fall in the span, then charges each one with the gap to
 * the next, summed by name. All of this happens in the constructor; the lookups read only these
 * copies, so clearing the record later does not change them.
 */
#include "calltimeline.h"

#include <platformtest/faultseam.h>

double Milliseconds(CallTimeline::Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

CallTimeline::CallTimeline(Clock::time_point begin, Clock::time_point end) : end(end) {
  const std::vector<std::string> allNames = platformtest::RecordedCalls();
  const std::vector<Clock::time_point> allTimes = platformtest::RecordedCallTimes();
  for (std::size_t i = 0; i < allNames.size() && i < allTimes.size(); ++i) {
    if (allTimes[i] >= begin && allTimes[i] < end) {
      names.push_back(allNames[i]);
      times.push_back(allTimes[i]);
    }
  }
  total = Milliseconds(end - begin);
  beforeFirst = Milliseconds((times.empty() ? end : times.front()) - begin);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With begin 0, calls at 2 and 5 ms and end 9, beforeFirst is 2 and the calls get 3 and 4,
    // adding up to the total.
    const Clock::time_point until = i + 1 < times.size() ? times[i + 1] : end;
    Operation* found = nullptr;
    for (Operation& operation : operations) {
      if (operation.name == names[i]) {
        found = &operation;
      }
    }
    if (found == nullptr) {
      operations.push_back(Operation{names[i], 0, 0.0});
      found = &operations.back();
    }
    found->calls += 1;
    found->ms += Milliseconds(until - times[i]);
  }
}

double CallTimeline::Ms(const std::string& name) const {
  for (const Operation& operation : operations) {
    if (operation.name == name) {
      return operation.ms;
    }
  }
  return 0.0;
}

CallTimeline::Clock::time_point CallTimeline::NthCall(const std::string& name, int nth) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The count drops only on a matching name, so an nth below 1 falls through to the span's end.
    if (names[i] == name && --nth == 0) {
      return times[i];
    }
  }
  return end;
}
