// The shared random source. Seedable so headless runs are repeatable.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Random {
 public:
  /// The seed in effect from program start until Seed is called.
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  /// Restarts the sequence; the same seed always gives the same draws.
  static void Seed(std::uint32_t seed);
  /// Uniform in [min, max] (both ends possible).
  static float Range(float min, float max);
  /// Uniform integer in [min, maxExclusive); returns min when the range is empty.
  static int Range(int min, int maxExclusive);
  /// Uniform in [0, 1].
  static float Value();
  /// Uniform in the ball of radius 1.
  static glm::vec3 InsideUnitSphere();
  /// Uniform unit-length direction.
  static glm::vec3 OnUnitSphere();
  /// Uniform in the disc of radius 1.
  static glm::vec2 InsideUnitCircle();
};

}  // namespace engine
