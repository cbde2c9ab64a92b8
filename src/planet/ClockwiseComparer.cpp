#include "planet/ClockwiseComparer.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"

namespace {

float AngleAround(const glm::vec3& p, const glm::vec3& origin) { return std::atan2(p.x - origin.x, p.z - origin.z); }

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
