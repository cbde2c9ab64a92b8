// The shared random source. Seedable so headless runs are repeatable.
#include "engine/services/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/geometric.hpp>

namespace engine {
namespace {

// The mapping from raw 32-bit draws is our own, so the sequence is the same with any standard
// library.
std::mt19937& Engine() {
  static std::mt19937 engine(Random::kDefaultSeed);
  return engine;
}

std::uint32_t NextBits() { return static_cast<std::uint32_t>(Engine()()); }

}  // namespace

void Random::Seed(std::uint32_t seed) { Engine().seed(seed); }

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both ends reachable.
  constexpr float kScale = 1.0f / 16777215.0f;
  return static_cast<float>(NextBits() >> 8) * kScale;
}

float Random::Range(float min, float max) {
  float t = Value();
  if (t >= 1.0f) return max;
  float value = min + (max - min) * t;
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  // Reject the top partial block so every value is equally likely.
  std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
  std::uint64_t draw = NextBits();
  while (draw >= limit) draw = NextBits();
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

glm::vec3 Random::InsideUnitSphere() {
  while (true) {
    glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  while (true) {
    glm::vec3 p = InsideUnitSphere();
    float sqr = glm::dot(p, p);
    if (sqr > 1e-6f) return p / std::sqrt(sqr);
  }
}

glm::vec2 Random::InsideUnitCircle() {
  while (true) {
    glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
