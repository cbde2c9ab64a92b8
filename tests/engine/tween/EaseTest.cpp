#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using engine::Ease;

namespace {

struct Row {
  Ease ease;
  const char* name;
  float atHalf;
};

// Midpoints worked out by hand from each curve's definition.
const Row kRows[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InSine, "InSine", 0.29289322f},      // 1 - cos(pi/4)
    {Ease::OutSine, "OutSine", 0.70710678f},    // sin(pi/4)
    {Ease::InOutSine, "InOutSine", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::OutBounce, "OutBounce", 0.765625f},  // on the first bounce: 7.5625 (0.5 - 1.5/2.75)^2 + 0.75
    {Ease::InBounce, "InBounce", 0.234375f},
    {Ease::OutBack, "OutBack", 1.0876975f},     // 1 + 2.70158 (-0.5)^3 + 1.70158 (-0.5)^2
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroPassesItsMidpointAndEndsAtOne) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::Evaluate(row.ease, 0.0f), 0.0f);
    EXPECT_NEAR(engine::Evaluate(row.ease, 0.5f), row.atHalf, 1e-5f);
    EXPECT_EQ(engine::Evaluate(row.ease, 1.0f), 1.0f);
    // Out of range times are pinned to the ends.
    EXPECT_EQ(engine::Evaluate(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::Evaluate(row.ease, 1.5f), 1.0f);
  }
}

TEST(Ease, OutBounceTouchesOneAtEachBounceAndNeverExceedsIt) {
  // The curve comes back to 1 at the end of each arc (t = 1/2.75, 2/2.75, 2.5/2.75) with no
  // jump at the joins.
  for (float join : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f}) {
    SCOPED_TRACE(join);
    EXPECT_NEAR(engine::Evaluate(Ease::OutBounce, join - 1e-4f), engine::Evaluate(Ease::OutBounce, join + 1e-4f), 2e-3f);
    EXPECT_NEAR(engine::Evaluate(Ease::OutBounce, join), 1.0f, 1e-4f);
  }
  for (int i = 0; i <= 1000; ++i) EXPECT_LE(engine::Evaluate(Ease::OutBounce, i / 1000.0f), 1.0f + 1e-6f);
}
