/*
 * Drives TimerClass with a fake performance counter whose frequency and reading the tests set, so
 * frame times can be compared with computed values. Each test installs its counter before
 * Initialize, advances it, then calls Frame and reads GetTime. The last test uses the real
 * counter, and so checks signs and order rather than exact times.
 */
#include <platformtest/clockseam.h>
#include <timerclass.h>
#include <gtest/gtest.h>

namespace {

class Timer : public ::testing::Test {
protected:
  // Undoes the fake after each test, or the real-counter test could read a leftover one.
  void TearDown() override { platformtest::RestorePerformanceCounter(); }
};

TEST_F(Timer, FailsWithoutACounter) {
  platformtest::FakePerformanceCounter(0, 0);
  TimerClass timer;
  EXPECT_FALSE(timer.Initialize());
}

TEST_F(Timer, FrameTimesInMilliseconds) {
  struct Case {
    LONGLONG frequency;
    LONGLONG difference;
    float expected;
  };
  const Case cases[] = {
      // A multiple of 1000: exact counts per millisecond.
      {10000000, 10000000 / 60, static_cast<float>(10000000 / 60) / 10000.0f},
      {1000000000, 16666667, 16.666667f},
      // Not a multiple of 1000: the remainder is dropped, so times come out long.
      {1234567, 1234567, 1234567.0f / 1234.0f},
      // Slower than 1000 counts per second.
      {500, 250, 500.0f},
      {1, 3, 3000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "frequency " << c.frequency << ", difference " << c.difference);
    // The start is far from zero, so a frame time measured from zero instead of from Initialize's
    // reading would fail.
    platformtest::FakePerformanceCounter(c.frequency, 123456789);
    TimerClass timer;
    ASSERT_TRUE(timer.Initialize());
    platformtest::AdvancePerformanceCounter(c.difference);
    timer.Frame();
    EXPECT_FLOAT_EQ(timer.GetTime(), c.expected);
  }
}

TEST_F(Timer, EachFrameMeasuresFromThePreviousReading) {
  platformtest::FakePerformanceCounter(1000000, 0);
  TimerClass timer;
  ASSERT_TRUE(timer.Initialize());
  platformtest::AdvancePerformanceCounter(5000);
  timer.Frame();
  EXPECT_FLOAT_EQ(timer.GetTime(), 5.0f);  // since Initialize

  // 20000 counts at 1000 per millisecond give 20; measuring from Initialize would give 25.
  platformtest::AdvancePerformanceCounter(20000);
  timer.Frame();
  EXPECT_FLOAT_EQ(timer.GetTime(), 20.0f);

  // The counter has not moved, so the frame time falls to zero instead of keeping 20.
  timer.Frame();
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.0f);
}

TEST_F(Timer, FrameQueriesTheCounterOnce) {
  platformtest::FakePerformanceCounter(1000000, 0);
  TimerClass timer;
  ASSERT_TRUE(timer.Initialize());
  // Taken after Initialize, so that its own queries are not counted.
  int before = platformtest::PerformanceCounterQueries();
  timer.Frame();
  EXPECT_EQ(platformtest::PerformanceCounterQueries() - before, 1);
}

TEST_F(Timer, RealCounterIsUsableAndMonotonic) {
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);

  LARGE_INTEGER first, second;
  QueryPerformanceCounter(&first);
  QueryPerformanceCounter(&second);
  EXPECT_GE(second.QuadPart, first.QuadPart);

  TimerClass timer;
  ASSERT_TRUE(timer.Initialize());
  timer.Frame();
  EXPECT_GE(timer.GetTime(), 0.0f);
}

}  // namespace
