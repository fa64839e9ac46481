#pragma once

#include <chrono>
#include <string>
#include <vector>

// Where the time between two clock readings went, by the platform operation
// that was running: each call that the fault seam recorded in the span is
// charged with the time until the next one (the last one until the span's
// end), and the time before the first one is kept apart. The system's own
// code between two calls is charged to the earlier call.
class CallTimeline {
public:
  using Clock = std::chrono::steady_clock;

  struct Operation {
    std::string name;
    int calls = 0;
    double ms = 0.0;
  };

  // Reads the seam's record (platformtest::RecordCalls must be on).
  CallTimeline(Clock::time_point begin, Clock::time_point end);

  // In the order of their first call in the span.
  const std::vector<Operation>& Operations() const { return operations; }
  double Ms(const std::string& name) const;
  double BeforeFirstCallMs() const { return beforeFirst; }
  double TotalMs() const { return total; }
  // When the nth call (1 = the first) of name in the span began, or the
  // span's end when there are fewer.
  Clock::time_point NthCall(const std::string& name, int nth) const;

private:
  std::vector<Operation> operations;
  std::vector<std::string> names;
  std::vector<Clock::time_point> times;
  Clock::time_point end;
  double beforeFirst = 0.0;
  double total = 0.0;
};

double Milliseconds(CallTimeline::Clock::duration duration);
