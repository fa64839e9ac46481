// Every fault point of a start, of a rebuild after a good start and of a
// frame, failed in turn. A clean run names the points: each platform call
// with a fault point, and each nothrow allocation of the program's own
// code. What each failure must show comes from the table of build steps,
// so a point added later is swept, and checked, without a change here.

#include <applicationclass.h>

#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "applicationfixture.h"
#include "buildsteps.h"
#include "capturedboxes.h"
#include "failingallocation.h"
#include "platformallocation.h"
#include "reliabilityreport.h"

namespace {

using Calls = std::vector<std::string>;

const char* const Map = "ID3D11DeviceContext::Map";

// A failure of its own for each point, so that a trace shows whose it is.
HRESULT FailureFor(size_t index) {
  return static_cast<HRESULT>(0x80FE0000u + static_cast<unsigned int>(index));
}

Calls Prefix(const Calls& calls, size_t length) {
  return Calls(calls.begin(), calls.begin() + static_cast<long>(std::min(length, calls.size())));
}

bool IsPrefix(const Calls& prefix, const Calls& whole) {
  return prefix.size() <= whole.size() && Prefix(whole, prefix.size()) == prefix;
}

Calls Joined(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What a start, a rebuild or a frame came to with one fault armed.
struct Attempt {
  // Initialize's result; for a rebuild, whether the loop went on drawing
  // without waiting for another size.
  bool built = false;
  bool allocationFailed = false;
  // As the failure left them: for a rebuild, when the loop first waited.
  std::vector<std::wstring> boxes;
  std::vector<platformtest::CapturedTrace> traces;
  Calls calls;
};

// A failure that stops a build at a member's allocation says nothing.
bool Silent(const Attempt& attempt) {
  return !attempt.built && attempt.boxes.empty() && attempt.traces.empty();
}

// Where the steps of a build began, from the attempts of the sweep of its
// allocations, one per allocation in order.
struct Steps {
  std::vector<StepStart> starts;
  std::vector<size_t> firstAllocation;  // of each start, from 0
};

Steps StepsOf(const std::vector<Attempt>& allocationAttempts, const std::vector<BuildStep>& table) {
  Steps steps;
  for (size_t i = 0; i < allocationAttempts.size(); i++) {
    if (Silent(allocationAttempts[i])) {
      const size_t n = steps.starts.size();
      steps.starts.push_back(
          {n < table.size() ? &table[n] : nullptr, allocationAttempts[i].calls.size()});
      steps.firstAllocation.push_back(i);
    }
  }
  return steps;
}

const BuildStep* StepOfAllocation(const Steps& steps, size_t index) {
  const BuildStep* found = nullptr;
  for (size_t i = 0; i < steps.starts.size(); i++) {
    if (steps.firstAllocation[i] <= index) {
      found = steps.starts[i].step;
    }
  }
  return found;
}

// The faults a sweep armed, and how many of them were met.
struct Tally {
  long points = 0;
  long swept = 0;
};

class FaultSweep : public ApplicationTest {
protected:
  void TearDown() override {
    platformtest::OnWaitMessage(nullptr);
    ReportCount("fault-points", tally.points);
    ReportCount("fault-points-swept", tally.swept);
    ApplicationTest::TearDown();
  }

  // A start with arm() called just before Initialize, then Shutdown twice.
  Attempt Start(const std::function<void()>& arm);
  // A good start, then a rebuild for 640 x 480 with arm() called just
  // before the loop takes the size message. When the loop first waits
  // (nothing to draw) the window gets its 800 x 600 back and is closed, so
  // a scene that recovers draws two frames. The frames are counted from the
  // rebuild on, at that wait and at the loop's end; allCalls is the record
  // of the whole loop. Shutdown twice after it.
  Attempt Rebuild(const std::function<void()>& arm, FrameCounts* atWait, FrameCounts* atEnd,
                  Calls* allCalls);

  // After a Shutdown: nothing of the platform's left, the window gone, and
  // a second Shutdown does nothing.
  void ExpectShutDown(ApplicationClass& application);

  // The platform calls and the nothrow allocations of a good start, after
  // one start has warmed up whatever the process keeps between starts.
  void CleanStart(Calls* calls, int* allocations);
  void CleanRebuild(Calls* calls, int* allocations);

  // Fails each of a build's allocations in turn, with attempt(arm).
  std::vector<Attempt> SweepAllocations(
      int allocations, const std::function<Attempt(const std::function<void()>&)>& attempt);

  Tally tally;
};

void FaultSweep::ExpectShutDown(ApplicationClass& application) {
  application.Shutdown();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "left by Shutdown";
  EXPECT_EQ(ApplicationWindow(), nullptr);
  EXPECT_EQ(CurrentApplication, nullptr);
  const size_t boxes = platformtest::CapturedMessageBoxes().size();
  const size_t traces = platformtest::CapturedTraces().size();
  application.Shutdown();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "second Shutdown";
  EXPECT_EQ(platformtest::CapturedMessageBoxes().size(), boxes) << "second Shutdown";
  EXPECT_EQ(platformtest::CapturedTraces().size(), traces) << "second Shutdown";
  // Destroying the window posted a quit message; it must not reach the
  // next attempt.
  DispatchPending();
}

Attempt FaultSweep::Start(const std::function<void()>& arm) {
  Attempt attempt;
  ClearCaptures();
  platformtest::ClearFaults();
  platformtest::RecordCalls();
  const FrameCounts before = CountFrames();
  ApplicationClass application;
  arm();
  attempt.built = application.Initialize();
  attempt.allocationFailed = allocationtest::AllocationFailed() || platformallocation::Failed();
  allocationtest::StopFailingAllocations();
  platformallocation::Stop();
  attempt.boxes = CapturedBoxesOf(ApplicationWindow());
  attempt.traces = platformtest::CapturedTraces();
  attempt.calls = platformtest::RecordedCalls();
  platformtest::ClearFaults();
  ExpectShutDown(application);
  const FrameCounts after = CountFrames();
  EXPECT_EQ(after.presents, before.presents) << "a start presents nothing";
  EXPECT_EQ(after.draws, before.draws) << "a start draws nothing";
  return attempt;
}

Attempt FaultSweep::Rebuild(const std::function<void()>& arm, FrameCounts* atWait,
                            FrameCounts* atEnd, Calls* allCalls) {
  Attempt attempt;
  ApplicationClass application;
  ClearCaptures();
  platformtest::ClearFaults();
  const bool started = application.Initialize();
  EXPECT_TRUE(started);
  const HWND window = ApplicationWindow();
  if (!started || window == nullptr) {
    ExpectShutDown(application);
    return attempt;
  }
  DispatchPending();
  platformtest::RecordCalls();
  const FrameCounts before = CountFrames();
  bool waited = false;
  platformtest::OnWaitMessage([&] {
    if (!waited) {
      waited = true;
      *atWait = CountFrames();
      attempt.boxes = CapturedBoxesOf(window);
      attempt.traces = platformtest::CapturedTraces();
      attempt.calls = platformtest::RecordedCalls();
      PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  // A loop that draws on from a broken scene ends at this map, long after
  // a recovered scene's two frames.
  platformtest::FailCall(Map, E_OUTOFMEMORY, 9);
  PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  arm();
  application.Run();
  platformtest::OnWaitMessage(nullptr);
  attempt.built = !waited;
  attempt.allocationFailed = allocationtest::AllocationFailed() || platformallocation::Failed();
  allocationtest::StopFailingAllocations();
  platformallocation::Stop();
  *allCalls = platformtest::RecordedCalls();
  *atEnd = CountFrames();
  atWait->presents -= before.presents;
  atWait->draws -= before.draws;
  atEnd->presents -= before.presents;
  atEnd->draws -= before.draws;
  // Recovering shows nothing more.
  EXPECT_EQ(CapturedBoxesOf(window), attempt.boxes);
  EXPECT_EQ(platformtest::CapturedTraces().size(), attempt.traces.size());
  platformtest::ClearFaults();
  ExpectShutDown(application);
  return attempt;
}

void FaultSweep::CleanStart(Calls* calls, int* allocations) {
  Start([] {});
  ClearCaptures();
  platformtest::ClearFaults();
  platformtest::RecordCalls();
  ApplicationClass application;
  allocationtest::CountNothrowAllocations();
  EXPECT_TRUE(application.Initialize());
  *allocations = allocationtest::CountedNothrowAllocations();
  allocationtest::StopFailingAllocations();
  *calls = platformtest::RecordedCalls();
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
  ExpectShutDown(application);
}

void FaultSweep::CleanRebuild(Calls* calls, int* allocations) {
  ClearCaptures();
  platformtest::ClearFaults();
  ApplicationClass application;
  ASSERT_TRUE(application.Initialize());
  DispatchPending();
  platformtest::RecordCalls();
  allocationtest::CountNothrowAllocations();
  SendMessageW(ApplicationWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  *allocations = allocationtest::CountedNothrowAllocations();
  allocationtest::StopFailingAllocations();
  *calls = platformtest::RecordedCalls();
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
  ExpectShutDown(application);
}

std::vector<Attempt> FaultSweep::SweepAllocations(
    int allocations, const std::function<Attempt(const std::function<void()>&)>& attempt) {
  std::vector<Attempt> attempts;
  for (int nth = 1; nth <= allocations; nth++) {
    attempts.push_back(attempt([nth] { allocationtest::FailNothrowAllocation(nth); }));
    EXPECT_TRUE(attempts.back().allocationFailed) << "allocation " << nth << " never came";
    tally.swept += attempts.back().allocationFailed ? 1 : 0;
  }
  // One beyond the last is never made: the count was right.
  Attempt beyond =
      attempt([allocations] { allocationtest::FailNothrowAllocation(allocations + 1); });
  EXPECT_FALSE(beyond.allocationFailed) << "more allocations than a clean build made";
  EXPECT_TRUE(beyond.built);
  return attempts;
}

// The checks every failed build passes, known step or not: it failed, and
// it made no platform call that a clean build would not have made first.
void ExpectFailedBuild(const Attempt& attempt, const Calls& cleanCalls) {
  EXPECT_FALSE(attempt.built);
  EXPECT_TRUE(IsPrefix(attempt.calls, cleanCalls)) << "calls made after the failure";
}

// One failed allocation: a member's says nothing (it marks its step); any
// other is its step's failure, reported by the member like the failed call
// it happened in, if any.
void ExpectAllocationFailure(const Attempt& attempt, const Steps& steps, size_t index,
                             const Calls& cleanCalls) {
  ExpectFailedBuild(attempt, cleanCalls);
  if (Silent(attempt)) {
    return;
  }
  const BuildStep* step = StepOfAllocation(steps, index);
  if (step == nullptr || step->failure == nullptr) {
    ADD_FAILURE() << "a failure reported in a step that cannot fail: "
                  << (step ? step->object : "unknown");
    return;
  }
  SCOPED_TRACE(step->object);
  if (attempt.traces.empty()) {
    EXPECT_EQ(attempt.boxes, std::vector<std::wstring>{L"Error: " + std::wstring(step->failure)});
    return;
  }
  // The allocation failed inside a platform call, which returned a failure.
  ASSERT_EQ(attempt.traces.size(), 1u);
  ASSERT_FALSE(attempt.calls.empty());
  const size_t call = attempt.calls.size() - 1;
  EXPECT_EQ(StepOfCall(steps.starts, call), step);
  EXPECT_LT(attempt.traces[0].result, 0);
  ExpectTraceOf(*step, attempt.traces[0], attempt.traces[0].result);
  EXPECT_EQ(attempt.boxes, ExpectedReport(*step, cleanCalls, steps.starts, call));
}

// Call index of a clean build failing with FailureFor(index).
void ExpectCallFailure(const Attempt& attempt, const Steps& steps, size_t index,
                       const Calls& cleanCalls) {
  ExpectFailedBuild(attempt, cleanCalls);
  EXPECT_EQ(attempt.calls, Prefix(cleanCalls, index + 1)) << "the build went on past the failure";
  ASSERT_EQ(attempt.traces.size(), 1u) << "one trace of the failed result";
  const BuildStep* step = StepOfCall(steps.starts, index);
  if (step == nullptr || step->failure == nullptr) {
    // Unknown to the table: traced, and the build stopped.
    EXPECT_EQ(attempt.traces[0].result, FailureFor(index));
    return;
  }
  SCOPED_TRACE(step->object);
  ExpectTraceOf(*step, attempt.traces[0], FailureFor(index));
  EXPECT_EQ(attempt.boxes, ExpectedReport(*step, cleanCalls, steps.starts, index));
}

TEST_F(FaultSweep, EachFaultPointOfAStartEndsItWithItsMessagesAndLeavesNothing) {
  Calls clean;
  int allocations = 0;
  ASSERT_NO_FATAL_FAILURE(CleanStart(&clean, &allocations));
  ASSERT_FALSE(clean.empty());
  tally.points = static_cast<long>(clean.size()) + allocations;

  const auto start = [this](const std::function<void()>& arm) { return Start(arm); };
  const std::vector<Attempt> failedAllocations = SweepAllocations(allocations, start);
  const Steps steps = StepsOf(failedAllocations, StartSteps());
  ASSERT_GE(steps.starts.size(), StartSteps().size()) << "members that did not fail silently";
  for (size_t i = 0; i < failedAllocations.size(); i++) {
    SCOPED_TRACE(testing::Message() << "allocation " << i + 1);
    ExpectAllocationFailure(failedAllocations[i], steps, i, clean);
  }

  for (size_t i = 0; i < clean.size(); i++) {
    SCOPED_TRACE(testing::Message() << "call " << i << ", " << clean[i]);
    const Attempt attempt =
        Start([i] { platformtest::FailAnyCall(FailureFor(i), static_cast<int>(i) + 1); });
    tally.swept += attempt.calls.size() == i + 1 ? 1 : 0;
    ExpectCallFailure(attempt, steps, i, clean);
  }
}

TEST_F(FaultSweep, EachFaultPointOfARebuildStopsTheFramesUntilTheNextGoodSize) {
  Calls clean;
  int allocations = 0;
  ASSERT_NO_FATAL_FAILURE(CleanRebuild(&clean, &allocations));
  ASSERT_FALSE(clean.empty());
  tally.points = static_cast<long>(clean.size()) + allocations;
  // The good rebuild, and the two frames of the recovered scene.
  const Calls recovery = Joined(clean, Calls{Map, Map, Map, Map});

  // Nothing drawn from what the failed rebuild left; the next size builds
  // a whole scene again, which draws.
  const auto expectRecovered = [&](const Attempt& attempt, const FrameCounts& atWait,
                                   const FrameCounts& atEnd, const Calls& allCalls) {
    EXPECT_EQ(atWait.presents, 0);
    EXPECT_EQ(atWait.draws, 0);
    EXPECT_EQ(atEnd.presents, 2);
    EXPECT_EQ(atEnd.draws, 2);
    EXPECT_EQ(allCalls, Joined(attempt.calls, recovery));
  };

  std::vector<Attempt> failedAllocations;
  std::vector<FrameCounts> waits, ends;
  std::vector<Calls> allCalls;
  const auto rebuild = [&](const std::function<void()>& arm) {
    FrameCounts atWait{}, atEnd{};
    Calls calls;
    Attempt attempt = Rebuild(arm, &atWait, &atEnd, &calls);
    waits.push_back(atWait);
    ends.push_back(atEnd);
    allCalls.push_back(calls);
    return attempt;
  };
  failedAllocations = SweepAllocations(allocations, rebuild);
  const Steps steps = StepsOf(failedAllocations, SceneSteps());
  ASSERT_GE(steps.starts.size(), SceneSteps().size()) << "members that did not fail silently";
  for (size_t i = 0; i < failedAllocations.size(); i++) {
    SCOPED_TRACE(testing::Message() << "allocation " << i + 1);
    ExpectAllocationFailure(failedAllocations[i], steps, i, clean);
    expectRecovered(failedAllocations[i], waits[i], ends[i], allCalls[i]);
  }

  for (size_t i = 0; i < clean.size(); i++) {
    SCOPED_TRACE(testing::Message() << "call " << i << ", " << clean[i]);
    FrameCounts atWait{}, atEnd{};
    Calls calls;
    const Attempt attempt =
        Rebuild([i] { platformtest::FailAnyCall(FailureFor(i), static_cast<int>(i) + 1); }, &atWait,
                &atEnd, &calls);
    tally.swept += !attempt.calls.empty() && attempt.calls.size() == i + 1 ? 1 : 0;
    ExpectCallFailure(attempt, steps, i, clean);
    expectRecovered(attempt, atWait, atEnd, calls);
  }
}

TEST_F(FaultSweep, EachFaultPointOfAFrameEndsTheLoopWithoutShowingThatFrame) {
  // One clean frame: the loop takes the close message, draws, and ends at
  // the quit message.
  Calls frame;
  int allocations = 0;
  {
    ApplicationClass application;
    ASSERT_TRUE(application.Initialize());
    DispatchPending();
    const FrameCounts before = CountFrames();
    platformtest::RecordCalls();
    allocationtest::CountNothrowAllocations();
    PostMessageW(ApplicationWindow(), WM_CLOSE, 0, 0);
    application.Run();
    allocations = allocationtest::CountedNothrowAllocations();
    allocationtest::StopFailingAllocations();
    frame = platformtest::RecordedCalls();
    EXPECT_EQ(CountFrames().presents, before.presents + 1);
    ExpectShutDown(application);
  }
  ASSERT_FALSE(frame.empty());
  // A frame allocates nothing of its own.
  EXPECT_EQ(allocations, 0);
  tally.points = static_cast<long>(frame.size()) + allocations;

  // The point fails in the second frame of a loop that has messages for
  // four: the first frame is shown, the failed one is not, and the loop
  // ends there, silently.
  const auto failSecondFrame = [&](const std::function<void()>& arm, const Calls& expectedCalls) {
    ClearCaptures();
    platformtest::ClearFaults();
    ApplicationClass application;
    ASSERT_TRUE(application.Initialize());
    const HWND window = ApplicationWindow();
    DispatchPending();
    const FrameCounts before = CountFrames();
    for (int i = 0; i < 3; i++) {
      PostMessageW(window, WM_NULL, 0, 0);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    platformtest::RecordCalls();
    arm();
    application.Run();
    const bool allocationFailed = allocationtest::AllocationFailed();
    allocationtest::StopFailingAllocations();
    const FrameCounts after = CountFrames();
    EXPECT_EQ(after.presents - before.presents, 1);
    EXPECT_EQ(after.draws - before.draws, 1);
    EXPECT_TRUE(CapturedBoxesOf(window).empty());
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    const Calls calls = platformtest::RecordedCalls();
    if (expectedCalls.empty()) {
      EXPECT_TRUE(allocationFailed);
      tally.swept += allocationFailed ? 1 : 0;
    } else {
      EXPECT_EQ(calls, expectedCalls) << "the loop went on past the failed frame";
      tally.swept += calls == expectedCalls ? 1 : 0;
    }
    platformtest::ClearFaults();
    ExpectShutDown(application);
  };

  for (size_t i = 0; i < frame.size(); i++) {
    SCOPED_TRACE(testing::Message() << "call " << i << ", " << frame[i]);
    const int nth = static_cast<int>(frame.size() + i) + 1;
    failSecondFrame([i, nth] { platformtest::FailAnyCall(FailureFor(i), nth); },
                    Joined(frame, Prefix(frame, i + 1)));
  }
  for (int i = 0; i < allocations; i++) {
    SCOPED_TRACE(testing::Message() << "allocation " << i + 1);
    const int nth = allocations + i + 1;
    failSecondFrame([nth] { allocationtest::FailNothrowAllocation(nth); }, Calls());
  }
}

// The platform's own allocations, failed a few at a time: in each platform
// call of a clean build that allocates, its first and its last allocation. Such a failure must end
// the build as the call failing with E_OUTOFMEMORY does (the same calls, messages and traces),
// unless the platform gets by without what it could not have; either way nothing is left after
// Shutdown, which every attempt checks.
class PlatformAllocationSweep : public FaultSweep {
protected:
  // attempt(arm) for the sampled allocations of each call of counted.
  void Sweep(const platformallocation::Counted& counted, const Calls& clean,
             const std::function<Attempt(const std::function<void()>&)>& attempt);
};

// What two clean builds both made: a call's last allocation can come in
// one run and not the next on a loaded machine.
platformallocation::Counted Fewest(const platformallocation::Counted& a,
                                   const platformallocation::Counted& b) {
  platformallocation::Counted fewest;
  fewest.beforeFirstCall = std::min(a.beforeFirstCall, b.beforeFirstCall);
  fewest.perCall.resize(std::min(a.perCall.size(), b.perCall.size()));
  for (size_t i = 0; i < fewest.perCall.size(); i++) {
    fewest.perCall[i] = std::min(a.perCall[i], b.perCall[i]);
  }
  return fewest;
}

std::vector<int> Samples(int count) {
  return count > 1 ? std::vector<int>{1, count} : std::vector<int>{1};
}

void PlatformAllocationSweep::Sweep(
    const platformallocation::Counted& counted, const Calls& clean,
    const std::function<Attempt(const std::function<void()>&)>& attempt) {
  // Before the first recorded call (the window's class and window): the
  // build fails with a message, or gets by.
  for (int nth : Samples(counted.beforeFirstCall)) {
    if (counted.beforeFirstCall == 0) break;
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " before the first call");
    tally.points++;
    const Attempt failed = attempt([nth] { platformallocation::Fail(-1, nth); });
    EXPECT_TRUE(failed.allocationFailed);
    tally.swept += failed.allocationFailed ? 1 : 0;
    EXPECT_TRUE(failed.built || !failed.boxes.empty()) << "failed without a word";
  }
  for (size_t call = 0; call < counted.perCall.size(); call++) {
    const int count = counted.perCall[call];
    if (count == 0) continue;
    SCOPED_TRACE(testing::Message() << "call " << call << ", " << clean[call]);
    const long index = static_cast<long>(call);
    const Attempt reference =
        attempt([index] { platformtest::FailAnyCall(E_OUTOFMEMORY, static_cast<int>(index) + 1); });
    for (int nth : Samples(count)) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth << " of " << count);
      tally.points++;
      // Tried again when it did not come, as the count can differ by run.
      Attempt failed;
      for (int tries = 0; tries < 3 && !failed.allocationFailed; tries++) {
        failed = attempt([index, nth] { platformallocation::Fail(index, nth); });
      }
      EXPECT_TRUE(failed.allocationFailed) << "the allocation never came";
      tally.swept += failed.allocationFailed ? 1 : 0;
      if (failed.built) {
        continue;
      }
      EXPECT_EQ(failed.calls, reference.calls);
      // The shader compiler's library takes a failure inside it for a
      // failed compile (E_FAIL), which is the call's own failure; whether
      // the compile's messages say so decides the shader class's first box
      // (its error file or a missing file), and the class's own failure
      // box ends it either way.
      const bool ownFailure =
          clean[call] == "D3DX11CompileFromFileW" || clean[call] == "CompilerProcess::Compile";
      if (ownFailure) {
        ASSERT_EQ(failed.boxes.size(), reference.boxes.size());
        EXPECT_EQ(failed.boxes.back(), reference.boxes.back());
      } else {
        EXPECT_EQ(failed.boxes, reference.boxes);
      }
      ASSERT_EQ(failed.traces.size(), reference.traces.size());
      for (size_t i = 0; i < failed.traces.size(); i++) {
        if (ownFailure && failed.traces[i].result == E_FAIL) continue;
        EXPECT_EQ(failed.traces[i].result, reference.traces[i].result);
      }
    }
  }
}

TEST_F(PlatformAllocationSweep, EachSampledAllocationOfAStartEndsItAsItsCallFailingWould) {
  Start([] {});
  Calls clean;
  platformallocation::Counted counted;
  for (int run = 0; run < 2; run++) {
    ClearCaptures();
    platformtest::ClearFaults();
    platformtest::RecordCalls();
    platformallocation::Count();
    ApplicationClass application;
    EXPECT_TRUE(application.Initialize());
    const platformallocation::Counted made = platformallocation::Counts();
    counted = run == 0 ? made : Fewest(counted, made);
    platformallocation::Stop();
    clean = platformtest::RecordedCalls();
    ExpectShutDown(application);
  }
  ASSERT_FALSE(counted.perCall.empty()) << "a start that allocates nothing of the platform's";
  Sweep(counted, clean, [this](const std::function<void()>& arm) { return Start(arm); });
}

TEST_F(PlatformAllocationSweep, EachSampledAllocationOfARebuildEndsItAsItsCallFailingWould) {
  Calls clean;
  platformallocation::Counted counted;
  for (int run = 0; run < 2; run++) {
    ClearCaptures();
    platformtest::ClearFaults();
    ApplicationClass application;
    ASSERT_TRUE(application.Initialize());
    DispatchPending();
    platformtest::RecordCalls();
    platformallocation::Count();
    SendMessageW(ApplicationWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    const platformallocation::Counted made = platformallocation::Counts();
    counted = run == 0 ? made : Fewest(counted, made);
    platformallocation::Stop();
    clean = platformtest::RecordedCalls();
    ExpectShutDown(application);
  }
  ASSERT_FALSE(counted.perCall.empty()) << "a rebuild that allocates nothing of the platform's";
  Sweep(counted, clean, [this](const std::function<void()>& arm) {
    FrameCounts atWait{}, atEnd{};
    Calls allCalls;
    Attempt attempt = Rebuild(arm, &atWait, &atEnd, &allCalls);
    if (!attempt.built) {
      // Nothing drawn from what the failed rebuild left.
      EXPECT_EQ(atWait.presents, 0);
      EXPECT_EQ(atWait.draws, 0);
    }
    return attempt;
  });
}

TEST_F(PlatformAllocationSweep, EachSampledAllocationOfAFrameEndsItAsItsCallFailingWould) {
  // The first frame after a start, which makes what presenting keeps.
  const auto frame = [this](const std::function<void()>& arm, platformallocation::Counted* counted,
                            FrameCounts* shown) {
    Attempt attempt;
    ClearCaptures();
    platformtest::ClearFaults();
    ApplicationClass application;
    EXPECT_TRUE(application.Initialize());
    const HWND window = ApplicationWindow();
    DispatchPending();
    const FrameCounts before = CountFrames();
    PostMessageW(window, WM_CLOSE, 0, 0);
    platformtest::RecordCalls();
    if (counted != nullptr) platformallocation::Count();
    arm();
    application.Run();
    if (counted != nullptr) *counted = platformallocation::Counts();
    attempt.allocationFailed = platformallocation::Failed();
    platformallocation::Stop();
    attempt.calls = platformtest::RecordedCalls();
    attempt.boxes = CapturedBoxesOf(window);
    attempt.traces = platformtest::CapturedTraces();
    *shown = CountFrames();
    shown->presents -= before.presents;
    shown->draws -= before.draws;
    // Shown, as far as the program is concerned, when the loop went on to
    // its end with every call made.
    platformtest::ClearFaults();
    ExpectShutDown(application);
    return attempt;
  };
  platformallocation::Counted counted;
  FrameCounts shown{};
  const Attempt clean = frame([] {}, &counted, &shown);
  EXPECT_EQ(shown.presents, 1);
  Sweep(counted, clean.calls, [&](const std::function<void()>& arm) {
    FrameCounts failedShown{};
    Attempt attempt = frame(arm, nullptr, &failedShown);
    attempt.built = attempt.calls == clean.calls && attempt.boxes.empty();
    return attempt;
  });
}

}  // namespace
