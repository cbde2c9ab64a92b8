// One triangle of the subdivided sphere, kept while a planet is built; its incentre is a tile corner.
#pragma once

#include <array>

#include <glm/vec3.hpp>

class MeshTriangle {
 public:
  /// Counts every triangle ever made in this process; never reset.
  static int ID;

  /// Positions of the triangle's three entries in the planet's triangle list (not vertex numbers).
  std::array<int, 3> Indices{};
  /// Corners A, B, C in triangle-list order.
  std::array<glm::vec3, 3> Vertices{};
  int Id = 0;

  MeshTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, int i0, int i1, int i2);

  /// Centre of the inscribed circle of the flat triangle (so slightly inside the unit sphere).
  glm::vec3 GetIncenter() const;
};
