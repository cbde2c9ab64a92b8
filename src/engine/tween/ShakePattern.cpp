// The random swings of a rotation shake, drawn once, fading to nothing by the end.
#include "engine/tween/ShakePattern.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Random.h"

namespace engine {

ShakePattern::ShakePattern(float duration, const glm::vec3& strength, int vibrato, float randomness) {
  const int swings = std::max(1, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
  const float looseness = std::clamp(randomness / 180.0f, 0.0f, 1.0f);
  keys_.reserve(static_cast<std::size_t>(swings) + 2);
  keys_.emplace_back(0.0f);
  glm::vec3 side(1.0f);
  for (int i = 0; i < swings; ++i) {
    const float fade = static_cast<float>(swings - i) / static_cast<float>(swings);
    glm::vec3 key;
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis keeps alternating unless the looseness lets it stay on its side this time.
      if (i > 0 && Random::Value() >= looseness * 0.5f) side[axis] = -side[axis];
      key[axis] = strength[axis] * fade * side[axis] * (1.0f - looseness * Random::Value());
    }
    keys_.push_back(key);
  }
  keys_.emplace_back(0.0f);
}

glm::vec3 ShakePattern::OffsetAt(float t) const {
  if (!(t > 0.0f) || t >= 1.0f) return glm::vec3(0.0f);
  const float position = t * static_cast<float>(keys_.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(position), keys_.size() - 2);
  float f = position - static_cast<float>(i);
  f = f * f * (3.0f - 2.0f * f);  // ease in and out of each swing, like a pendulum at its ends
  return keys_[i] + (keys_[i + 1] - keys_[i]) * f;
}

}  // namespace engine
