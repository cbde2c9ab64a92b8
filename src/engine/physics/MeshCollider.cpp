/*
 * Holds a triangle mesh or the points of a solid hull, and derives the hull's outward planes by
 * testing corner triples. SetSolidHull drops the cached planes and SolidHullFaces makes them again
 * on the next request.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
  // Not compared with the old pointer, because the same mesh may hold edited triangles that need a
  // rebuild.
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetSolidHull(std::vector<glm::vec3> points) {
  if (points == hull_) return;
  hull_ = std::move(points);
  faces_.clear();
  facesMade_ = false;
  ShapeChanged();
}

std::vector<glm::vec4> ConvexHullFaces(const std::vector<glm::vec3>& p) {
  std::vector<glm::vec4> faces;
  if (p.size() < 4) return faces;
  glm::vec3 lo = p[0], hi = p[0];
  for (const glm::vec3& q : p) lo = glm::min(lo, q), hi = glm::max(hi, q);
  const glm::vec3 e = hi - lo;
  const float size = std::max({e.x, e.y, e.z, 1e-6f});
  // The tolerance grows with the points' extent: a set 10 units wide allows 0.0001 off a plane.
  const float eps = size * 1e-5f;
  const std::size_t n = p.size();
  // Every plane through three corners with all others on one side of it is a face.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k) {
        glm::vec3 normal = glm::cross(p[j] - p[i], p[k] - p[i]);
        const float len = glm::length(normal);
        // Skips nearly collinear corners, whose normal would be mostly rounding noise; the negated
        // test also rejects a NaN length.
        if (!(len > size * size * 1e-6f)) continue;
        normal /= len;
        const float w = glm::dot(normal, p[i]);
        bool below = true, above = true;
        for (const glm::vec3& q : p) {
          const float d = glm::dot(normal, q) - w;
          below = below && d <= eps;
          above = above && d >= -eps;
          if (!below && !above) break;  // corners on both sides (most triples)
        }
        if (!below && !above) continue;
        if (!below) normal = -normal;
        float top = -INFINITY;  // supporting: every corner on or under it, whatever the rounding above
        for (const glm::vec3& q : p) top = std::max(top, glm::dot(normal, q));
        // Coplanar corners find the same plane repeatedly: a cube's square side has four triples
        // but adds one face.
        const bool known = std::any_of(faces.begin(), faces.end(), [&](const glm::vec4& f) {
          return glm::dot(glm::vec3(f), normal) > 0.999999f && std::abs(f.w - top) <= eps;
        });
        if (!known) faces.emplace_back(normal, top);
      }
  return faces;
}

const std::vector<glm::vec4>& MeshCollider::SolidHullFaces() const {
  if (facesMade_) return faces_;
  // Set even when the result is empty, so a flat hull is not worked out again.
  facesMade_ = true;
  faces_ = ConvexHullFaces(hull_);
  return faces_;
}

}  // namespace engine
