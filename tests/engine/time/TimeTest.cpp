/*
 * Checks the tick clock against the C library's time, then swaps in a hand-driven clock.
 */
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace engine;

TEST(Time, SystemTicksCountFromYearOne) {
  const Ticks utc = SystemClock().UtcNow();
  const auto unixSeconds = static_cast<Ticks>(std::time(nullptr));
  EXPECT_NEAR(static_cast<double>((utc - kUnixEpochTicks) / kTicksPerSecond), static_cast<double>(unixSeconds), 2.0);
}

TEST(Time, InjectedClockReplacesTheSystemClock) {
  ManualClock clock(kUnixEpochTicks, 3 * 3600 * kTicksPerSecond);
  Time::SetClock(&clock);
  EXPECT_EQ(Time::UtcNowTicks(), kUnixEpochTicks);
  EXPECT_EQ(Time::LocalNowTicks() - Time::UtcNowTicks(), 3 * 3600 * kTicksPerSecond);
  clock.AdvanceSeconds(1.5);
  // At 10,000,000 ticks a second, 1.5 s is 15,000,000 ticks.
  EXPECT_EQ(Time::UtcNowTicks(), kUnixEpochTicks + 15000000);
  // The clock is a local, so Time must let go of it before the test returns.
  Time::SetClock(nullptr);
  EXPECT_GT(Time::UtcNowTicks(), kUnixEpochTicks);
}
