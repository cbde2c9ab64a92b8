#include "planet/MeshTriangle.h"

#include <glm/geometric.hpp>

int MeshTriangle::ID = 0;

MeshTriangle::MeshTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, int i0, int i1, int i2)
    : Indices{i0, i1, i2}, Vertices{a, b, c}, Id(ID++) {}

glm::vec3 MeshTriangle::GetIncenter() const {
  const glm::vec3& a = Vertices[0];
  const glm::vec3& b = Vertices[1];
  const glm::vec3& c = Vertices[2];
  // Each corner is weighted by the length of the side facing it.
  const float la = glm::length(c - b);
  const float lb = glm::length(a - c);
  const float lc = glm::length(a - b);
  return (la * a + lb * b + lc * c) / (la + lb + lc);
}
