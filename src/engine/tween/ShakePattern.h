// The random swings of a rotation shake, drawn once, fading to nothing by the end.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class ShakePattern {
 public:
  /// Draws max(1, vibrato × duration) swings from engine::Random: they alternate sides, shrink
  /// linearly towards the end, and each axis reaches at most its `strength` (degrees).
  /// `randomness` (degrees, 0 to 180) loosens the swings: at 0 every swing is full and alternates
  /// strictly; towards 180 sizes vary and swings may repeat a side.
  ShakePattern(float duration, const glm::vec3& strength, int vibrato, float randomness);

  /// Euler offset in degrees at time fraction t; zero at t <= 0 and t >= 1.
  glm::vec3 OffsetAt(float t) const;

 private:
  std::vector<glm::vec3> keys_;  // rest, the swings, rest
};

}  // namespace engine
