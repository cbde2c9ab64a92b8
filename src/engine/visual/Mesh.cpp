/*
 * Derives a mesh's normals and bounds from its corner arrays, and empties it. The normals pass and
 * Clear bump the version, while RecalculateBounds does not, so callers such as
 * MeshBuilder::BuildInto mark the change themselves.
 */
#include "engine/visual/Mesh.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0f));
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const auto ia = static_cast<std::size_t>(triangles[t]);
    const auto ib = static_cast<std::size_t>(triangles[t + 1]);
    const auto ic = static_cast<std::size_t>(triangles[t + 2]);
    if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) continue;
    // With a left-handed frame a clockwise triangle seen from the front has normal (b-a)x(c-a).
    glm::vec3 n = glm::cross(vertices[ib] - vertices[ia], vertices[ic] - vertices[ia]);
    // The cross product is twice the triangle's area long; added unnormalised, it lets larger
    // faces weigh more.
    normals[ia] += n;
    normals[ib] += n;
    normals[ic] += n;
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    // A corner that no valid triangle uses has length zero here and keeps a zero normal, without a
    // division by zero.
    n = len > 0.0f ? n / len : glm::vec3(0.0f);
  }
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real corner, not from zero, keeps the origin out of the box of a mesh that
  // lies away from it.
  glm::vec3 lo = vertices[0], hi = vertices[0];
  for (const auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.extents = (hi - lo) * 0.5f;
}

void Mesh::Clear() {
  vertices.clear();
  triangles.clear();
  uv.clear();
  normals.clear();
  colors.clear();
  bounds = {};
  MarkChanged();
}

}  // namespace engine
