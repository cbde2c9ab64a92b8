/*
 * Turns a collider's settings and world scale into a Bullet shape wrapped in a ColliderShape.
 * CreateShape picks the builder by the collider's kind, while CreateHullShape is a separate way in
 * that makes a convex shape from a mesh's points. Scale is baked into the dimensions or points, so
 * a changed scale needs a new shape. Both return a non-null wrapper, but its inner shape stays
 * null when a mesh gives nothing to build from, so callers must check that.
 */
#include "engine/physics/bullet/Shapes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <glm/common.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/bullet/BulletMath.h"
#include "engine/visual/Mesh.h"

namespace engine {
namespace {

// Bullet takes half extents, and abs keeps them non-negative under a mirrored scale.
std::unique_ptr<ColliderShape> BoxShape(const BoxCollider& c, const glm::vec3& scale) {
  const glm::vec3 half = glm::abs(c.Size() * scale) * 0.5f;
  auto box = std::make_unique<btBoxShape>(bt::ToBt(half));
  // The margin lives inside the box; thin boxes need a thinner one.
  const float thinnest = std::min({half.x, half.y, half.z});
  if (thinnest < box->getMargin()) box->setMargin(thinnest * 0.5f);
  auto out = std::make_unique<ColliderShape>();
  out->shape = std::move(box);
  return out;
}

// Height counts the round caps, while Bullet wants only the cylinder between them. With direction
// 1, height 2, radius 0.5 and scale (1, 3, 2), the radius becomes 1 and the cylinder 6 - 2 = 4. A
// height below the diameter clamps to 0, leaving a sphere. Direction must be 0 to 2, as it indexes
// the scale.
std::unique_ptr<ColliderShape> CapsuleShape(const CapsuleCollider& c, const glm::vec3& scale) {
  const int direction = c.Direction();
  const glm::vec3 s(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
  const float along = s[direction];
  const float across = std::max(s[(direction + 1) % 3], s[(direction + 2) % 3]);
  const float radius = std::abs(c.Radius()) * across;
  const float cylinder = std::max(0.0f, std::abs(c.Height()) * along - 2.0f * radius);
  auto out = std::make_unique<ColliderShape>();
  switch (direction) {
    case 0: out->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder); break;
    case 2: out->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder); break;
    default: out->shape = std::make_unique<btCapsuleShape>(radius, cylinder); break;
  }
  return out;
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
std::unique_ptr<ColliderShape> SphereShape(const SphereCollider& c, const glm::vec3& scale) {
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  auto out = std::make_unique<ColliderShape>();
  out->shape = std::make_unique<btSphereShape>(std::abs(c.Radius()) * s);
  return out;
}

std::unique_ptr<ColliderShape> MeshShape(const MeshCollider& c, const glm::vec3& scale) {
  auto out = std::make_unique<ColliderShape>();
  const std::vector<glm::vec3>& solidHull = c.SolidHull();
  // A solid hull of at least four points takes precedence over the triangles.
  if (solidHull.size() >= 4) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : solidHull) hull->addPoint(bt::ToBt(p * scale), false);
    // The points were added with the bounds update off, so the bounds must be computed once here.
    hull->recalcLocalAabb();
    // No rounding: bodies rest on the true surface, as on the mesh (their own shapes carry margins).
    hull->setMargin(0.0f);
    out->shape = std::move(hull);
    return out;
  }
  const std::shared_ptr<const Mesh> mesh = c.GetMesh();
  if (!mesh) return out;
  const auto& v = mesh->vertices;
  const auto& t = mesh->triangles;
  auto triangles = std::make_unique<btTriangleMesh>();
  const auto corner = [&](int index) { return bt::ToBt(v[static_cast<std::size_t>(index)] * scale); };
  // Leftover indices are ignored: seven make two triangles.
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const int a = t[i], b = t[i + 1], cc = t[i + 2];
    const int n = static_cast<int>(v.size());
    if (a < 0 || b < 0 || cc < 0 || a >= n || b >= n || cc >= n) continue;  // a broken index skips its triangle
    triangles->addTriangle(corner(a), corner(b), corner(cc), false);  // welding is quadratic and buys nothing here
  }
  if (triangles->getNumTriangles() == 0) return out;
  // The shape keeps a pointer to the triangle data instead of a copy. Moving the unique_ptr below
  // leaves that address valid, and the wrapper must then own both.
  out->shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
  out->triangles = std::move(triangles);
  return out;
}

}  // namespace

// The casts rely on Kind() matching the collider's real class.
std::unique_ptr<ColliderShape> CreateShape(const Collider& collider, const glm::vec3& scale) {
  switch (collider.Kind()) {
    case ColliderKind::Box: return BoxShape(static_cast<const BoxCollider&>(collider), scale);
    case ColliderKind::Capsule: return CapsuleShape(static_cast<const CapsuleCollider&>(collider), scale);
    case ColliderKind::Sphere: return SphereShape(static_cast<const SphereCollider&>(collider), scale);
    case ColliderKind::Mesh: return MeshShape(static_cast<const MeshCollider&>(collider), scale);
  }
  return std::make_unique<ColliderShape>();
}

// Reads only the mesh's vertices, not its triangles or SolidHull(), and keeps Bullet's default
// margin, unlike the hull in MeshShape.
std::unique_ptr<ColliderShape> CreateHullShape(const MeshCollider& collider, const glm::vec3& scale) {
  auto out = std::make_unique<ColliderShape>();
  const std::shared_ptr<const Mesh> mesh = collider.GetMesh();
  if (!mesh || mesh->vertices.size() < 4) return out;
  auto hull = std::make_unique<btConvexHullShape>();
  for (const glm::vec3& v : mesh->vertices) hull->addPoint(bt::ToBt(v * scale), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();  // keeps only the points on the hull
  out->shape = std::move(hull);
  return out;
}

}  // namespace engine
