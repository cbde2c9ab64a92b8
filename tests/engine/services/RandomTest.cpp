// The shared random source: repeatable per seed and inside the promised ranges.
#include "engine/services/Random.h"

#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { Random::Seed(Random::kDefaultSeed); }
};

std::vector<float> Draws(std::uint32_t seed) {
  Random::Seed(seed);
  std::vector<float> out;
  for (int i = 0; i < 16; ++i) {
    out.push_back(Random::Value());
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Range(-5.0f, 5.0f));
    out.push_back(Random::OnUnitSphere().x);
  }
  return out;
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
  EXPECT_EQ(Draws(7), Draws(7));
  EXPECT_NE(Draws(7), Draws(8));
}

TEST_F(RandomTest, SequenceIsFixedAcrossBuilds) {
  // The mapping from raw draws is ours, so these values must never change for a seed.
  Random::Seed(1);
  EXPECT_FLOAT_EQ(Random::Value(), static_cast<float>(1791095845u >> 8) / 16777215.0f);
  EXPECT_EQ(Random::Range(0, 10), static_cast<int>(4282876139u % 10));
}

TEST_F(RandomTest, ScalarRanges) {
  Random::Seed(3);
  std::array<int, 6> counts{};
  bool sawMin = false;
  for (int i = 0; i < 60000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float r = Random::Range(2.0f, 3.0f);
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 3.0f);
    int n = Random::Range(-2, 4);
    ASSERT_GE(n, -2);
    ASSERT_LT(n, 4);
    sawMin = sawMin || n == -2;
    ++counts[static_cast<std::size_t>(n + 2)];
  }
  EXPECT_TRUE(sawMin);
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);  // every value about equally often
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 1), 5);
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
  int wide = Random::Range(-2147483647 - 1, 2147483647);
  EXPECT_LT(wide, 2147483647);
}

TEST_F(RandomTest, GeometricSamples) {
  Random::Seed(11);
  glm::vec3 sum(0.0f);
  int innerHalf = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    glm::vec3 p = Random::InsideUnitSphere();
    ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    if (glm::length(p) < 0.5f) ++innerHalf;
    glm::vec3 d = Random::OnUnitSphere();
    ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
    sum += d;
    ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.0f + 1e-6f);
  }
  // Uniform in the ball: an eighth of the points lie within half the radius.
  EXPECT_NEAR(static_cast<double>(innerHalf) / n, 0.125, 0.01);
  EXPECT_LT(glm::length(sum / static_cast<float>(n)), 0.03f);
}

}  // namespace
}  // namespace engine
