/*
 * Checks how intensity, sharpness and duration become two motor strengths and a length in
 * milliseconds, and that playing without a pad logs one line even when effects repeat.
 */
#include "engine/input/RumbleHaptics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/Log.h"

using namespace engine;

TEST(RumbleHaptics, MapsIntensitySharpnessAndDurationOntoTheMotors) {
  struct Case {
    float intensity, sharpness, duration;
    int low, high;
    unsigned ms;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.2f, 65535, 32768, 200},   // soft: the heavy motor leads
      {1.0f, 1.0f, 0.05f, 32768, 65535, 50},   // sharp: the light motor leads
      {0.0f, 0.5f, 1.0f, 0, 0, 1000},
      {2.0f, -1.0f, -3.0f, 65535, 32768, 0},   // out of range is clamped
      {NAN, 0.0f, INFINITY, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto r = RumbleHaptics::ToRumble(c.intensity, c.sharpness, c.duration);
    // Half strength is 65535 / 2 = 32767.5, which no integer holds; the tolerance of 1 lets it
    // round either way, so 32767 passes as well as 32768.
    EXPECT_NEAR(r.low, c.low, 1) << c.intensity << " " << c.sharpness;
    EXPECT_NEAR(r.high, c.high, 1) << c.intensity << " " << c.sharpness;
    EXPECT_EQ(r.milliseconds, c.ms);
  }
}

TEST(RumbleHaptics, WithoutAPadSaysOnceThatHapticsAreOff) {
  ScopedMemoryLog log;
  RumbleHaptics haptics;
  haptics.PlayConstant(0.5f, 0.5f, 0.1f);
  haptics.PlayConstant(0.5f, 0.5f, 0.1f);
  EXPECT_EQ(log->Lines(), std::vector<std::string>({"[info] haptics: no device connected, haptic effects are skipped"}));
}
