#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/ColliderShape.h"
#include "engine/visual/Mesh.h"

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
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
  const float eps = size * 1e-5f;
  const std::size_t n = p.size();
  // Every plane through three corners with all others on one side of it is a face.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k) {
        glm::vec3 normal = glm::cross(p[j] - p[i], p[k] - p[i]);
        const float len = glm::length(normal);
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
        const bool known = std::any_of(faces.begin(), faces.end(), [&](const glm::vec4& f) {
          return glm::dot(glm::vec3(f), normal) > 0.999999f && std::abs(f.w - top) <= eps;
        });
        if (!known) faces.emplace_back(normal, top);
      }
  return faces;
}

const std::vector<glm::vec4>& MeshCollider::SolidHullFaces() const {
  if (facesMade_) return faces_;
  facesMade_ = true;
  faces_ = ConvexHullFaces(hull_);
  return faces_;
}

std::unique_ptr<ColliderShape> MeshCollider::CreateShape(const glm::vec3& scale) const {
  auto out = std::make_unique<ColliderShape>();
  if (hull_.size() >= 4) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : hull_) hull->addPoint(bt::ToBt(p * scale), false);
    hull->recalcLocalAabb();
    // No rounding: bodies rest on the true surface, as on the mesh (their own shapes carry margins).
    hull->setMargin(0.0f);
    out->shape = std::move(hull);
    return out;
  }
  if (!mesh_) return out;
  const auto& v = mesh_->vertices;
  const auto& t = mesh_->triangles;
  auto triangles = std::make_unique<btTriangleMesh>();
  const auto corner = [&](int index) { return bt::ToBt(v[static_cast<std::size_t>(index)] * scale); };
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const int a = t[i], b = t[i + 1], c = t[i + 2];
    const int n = static_cast<int>(v.size());
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a broken index skips its triangle
    triangles->addTriangle(corner(a), corner(b), corner(c), false);  // welding is quadratic and buys nothing here
  }
  if (triangles->getNumTriangles() == 0) return out;
  out->shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
  out->triangles = std::move(triangles);
  return out;
}

std::unique_ptr<ColliderShape> MeshCollider::CreateHullShape(const glm::vec3& scale) const {
  auto out = std::make_unique<ColliderShape>();
  if (!mesh_ || mesh_->vertices.size() < 4) return out;
  auto hull = std::make_unique<btConvexHullShape>();
  for (const glm::vec3& v : mesh_->vertices) hull->addPoint(bt::ToBt(v * scale), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();  // keeps only the points on the hull
  out->shape = std::move(hull);
  return out;
}

}  // namespace engine
