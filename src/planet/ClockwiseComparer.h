// Orders points by their angle around an origin in the x-z plane: clockwise seen from +y.
#pragma once

#include <span>

#include <glm/vec3.hpp>

class ClockwiseComparer {
 public:
  explicit ClockwiseComparer(const glm::vec3& origin) : mOrigin(origin) {}

  /// -1 when first goes before second, 1 when after, 0 for the same point.
  int Compare(const glm::vec3& first, const glm::vec3& second) const;
  /// Strict ordering for sorting: first before second.
  bool operator()(const glm::vec3& first, const glm::vec3& second) const;

  /// 1 when first's angle (from +z towards +x) is smaller than second's, -1 when larger; equal
  /// angles put the nearer point first; 0 when both are the same point.
  static int IsClockwise(const glm::vec3& first, const glm::vec3& second, const glm::vec3& origin);
  /// Sorts points in the order this comparer gives around origin (each angle computed once).
  static void Sort(std::span<glm::vec3> points, const glm::vec3& origin);

  glm::vec3 mOrigin;
};
