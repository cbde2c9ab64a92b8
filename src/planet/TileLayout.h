// The dual of a subdivided sphere: one entry per distinct vertex position, in the order the triangle
// list first meets it, with the triangles around it and the entries next to it.
#pragma once

#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/MeshTriangle.h"

class TileLayout {
 public:
  /// Rebuilds from a vertex list and a triangle list (three indices per triangle).
  void Build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices);

  int Count() const { return static_cast<int>(positions_.size()); }
  const glm::vec3& Position(int entry) const { return positions_[static_cast<std::size_t>(entry)]; }
  /// The triangles that use the entry's vertex, in triangle-list order.
  std::span<const MeshTriangle* const> Triangles(int entry) const;
  /// Incentre of one of this layout's triangles (computed once per triangle).
  const glm::vec3& Incentre(const MeshTriangle* triangle) const {
    return incentres_[static_cast<std::size_t>(triangle - triangles_.data())];
  }
  /// Other entries met at the corners of the entry's triangles, in that discovery order.
  std::span<const int> Neighbors(int entry) const;

 private:
  std::vector<MeshTriangle> triangles_;
  std::vector<glm::vec3> incentres_;
  std::vector<glm::vec3> positions_;
  std::vector<int> cornerEntries_;  // three per triangle
  std::vector<int> triangleStart_;  // entry -> offset into triangleList_ (one extra at the end)
  std::vector<const MeshTriangle*> triangleList_;
  std::vector<int> neighborStart_;
  std::vector<int> neighborList_;
};
