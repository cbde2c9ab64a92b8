/*
 * Ranks points by the angle of their x-z offset from an origin and breaks ties by squared
 * distance; height counts only through that distance. IsClockwise holds the rule as a sign, and
 * Compare swaps its arguments to get the usual sorting sign. The call operator and Sort spell out
 * the same rule as a strict ordering, Sort on keys computed beforehand. A change to the rule has
 * to be made in all of these places, or they stop agreeing.
 */
#include "planet/ClockwiseComparer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"

namespace {

// Computed in double and rounded once, so the angle is the correctly rounded float.
float AngleAround(const glm::vec3& p, const glm::vec3& origin) {
  // With x as the first argument, an offset along +z gives 0, +x gives about 1.57 and -x about
  // -1.57. Ascending order therefore starts next to -z and passes -x, +z and +x.
  return static_cast<float>(std::atan2(static_cast<double>(p.x - origin.x), static_cast<double>(p.z - origin.z)));
}

float SqrDistance(const glm::vec3& p, const glm::vec3& origin) {
  const glm::vec3 d = p - origin;
  return glm::dot(d, d);
}

}  // namespace

int ClockwiseComparer::IsClockwise(const glm::vec3& first, const glm::vec3& second, const glm::vec3& origin) {
  if (engine::math::SamePoint(first, second)) return 0;
  const float angle1 = AngleAround(first, origin);
  const float angle2 = AngleAround(second, origin);
  if (angle1 < angle2) return 1;
  if (angle1 > angle2) return -1;
  return SqrDistance(first, origin) < SqrDistance(second, origin) ? 1 : -1;
}

int ClockwiseComparer::Compare(const glm::vec3& first, const glm::vec3& second) const {
  // For a first point on +z and a second on +x, the swapped call compares 1.57 with 0 and returns
  // -1: first goes before second.
  return IsClockwise(second, first, mOrigin);
}

bool ClockwiseComparer::operator()(const glm::vec3& first, const glm::vec3& second) const {
  // Compare alone is not a strict order for distinct points at one angle and distance; this is.
  if (engine::math::SamePoint(first, second)) return false;
  const float angle1 = AngleAround(first, mOrigin);
  const float angle2 = AngleAround(second, mOrigin);
  if (angle1 != angle2) return angle1 < angle2;
  return SqrDistance(first, mOrigin) < SqrDistance(second, mOrigin);
}

void ClockwiseComparer::Sort(std::span<glm::vec3> points, const glm::vec3& origin) {
  struct Keyed {
    float angle;
    float distance;
    glm::vec3 point;
  };
  // Up to eight points are sorted on the stack; only larger sets allocate.
  std::array<Keyed, 8> small;
  std::vector<Keyed> large;
  Keyed* keys = small.data();
  if (points.size() > small.size()) {
    large.resize(points.size());
    keys = large.data();
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    keys[i] = {AngleAround(points[i], origin), SqrDistance(points[i], origin), points[i]};
  // Insertion sort: tiles have five or six corners, and it is stable for exact ties.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Keyed k = keys[i];
    std::size_t j = i;
    const auto before = [&](const Keyed& a, const Keyed& b) {
      if (engine::math::SamePoint(a.point, b.point)) return false;
      if (a.angle != b.angle) return a.angle < b.angle;
      return a.distance < b.distance;
    };
    // Only strictly later keys move up. Angles 1.0, -0.5, 0.3 become -0.5, 1.0, 0.3 and then -0.5,
    // 0.3, 1.0.
    while (j > 0 && before(k, keys[j - 1])) {
      keys[j] = keys[j - 1];
      --j;
    }
    keys[j] = k;
  }
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = keys[i].point;
}
