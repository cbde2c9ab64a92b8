/*
 * Offers single ray probes through the physics world and a cache, StillGround, that can prove a
 * ray hits nothing without asking that world. SurelyMisses rebuilds the cache when the version or
 * mask changes, then narrows down in steps: grid cells near the ray, bounding boxes, and finally
 * hull faces. Its false means only that the world must be asked, so every shortcut may err toward
 * false but not toward true. Queries also write to the cache, through visit stamps and faces made
 * on demand, so they must not overlap on one instance.
 */
#include "player/TileProbe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/Constants.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Mesh.h"
#include "planet/Tile.h"
#include "planet/TileCover.h"

namespace tileprobe {

// On a miss hitCover becomes false, but hitName and hitNormal keep whatever the caller had in
// them. A hit without a Tile fills all three and still returns null.
Tile* Cast(const glm::vec3& origin, const glm::vec3& direction, float length, std::uint32_t mask,
           std::string* hitName, glm::vec3* hitNormal, bool* hitCover) {
  if (hitCover) *hitCover = false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, length, mask, &hit) || !hit.collider) return nullptr;
  if (hitName) *hitName = hit.collider->Object().Name();
  if (hitNormal) *hitNormal = hit.normal;
  if (hitCover) *hitCover = hit.collider->Object().GetComponent<TileCover>() != nullptr;
  // The Tile may sit on a parent of the object hit, whereas the cover is looked for on that object
  // alone.
  return hit.collider->Object().GetComponentInParent<Tile>();
}

float HeightBelow(const glm::vec3& position, const glm::vec3& up, float length, std::uint32_t mask) {
  Tile* below = Cast(position, -up, length, mask);
  return below ? below->ExtrudedHeight : 0.0f;
}

std::uint32_t TilesMask() {
  const int layer = engine::Layers::Register(Constants::Layers::TILES);
  // A negative layer gives an empty mask, because shifting by it would be undefined.
  return layer >= 0 ? (1u << layer) : 0u;
}

std::string FormatFloat(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so the end pointer bounds the text.
  return std::string(buffer, result.ptr);
}

std::string FormatVector(const glm::vec3& v) {
  char buffer[96];
  // Extremely large components can exceed the buffer; snprintf then cuts the text short and still
  // terminates it.
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buffer;
}

// ---- StillGround ------------------------------------------------------------------------------

namespace {

constexpr std::size_t kMostHullPoints = 32;  // more corners than that: bounds only
constexpr long kMostCellsPerSolid = 64;      // a solid spanning more cells is looked at by every ray

// Packs three cell coordinates into 21 bits each, shifted by 2^20 so that negatives fit: -1048576
// becomes 0 and 0 becomes 1048576. CellOf stops at 1048000 either way, so the key made of three
// times -2^20 belongs to no real cell and can hold the everywhere list.
std::uint64_t CellKey(long x, long y, long z) {
  const auto part = [](long v) { return static_cast<std::uint64_t>(v + (1l << 20)) & 0x1FFFFFu; };
  return part(x) | (part(y) << 21) | (part(z) << 42);
}

/// How many grid cells a box of cell coordinates spans (in floating point: a huge box must not overflow).
double CellSpan(long x0, long x1, long y0, long y1, long z0, long z1) {
  // Both end cells count, so 2 to 4 spans three.
  return (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0) * (static_cast<double>(z1 - z0) + 1.0);
}

}  // namespace

long StillGround::CellOf(float v) const {
  const float c = std::floor(v / cell_);
  // Clamping before the cast keeps the conversion in range. Distant solids and rays share the
  // border cells, which adds candidates but loses none.
  return static_cast<long>(std::clamp(c, -1048000.0f, 1048000.0f));
}

void StillGround::Rebuild(engine::Scene& scene, std::uint64_t version, std::uint32_t mask) {
  // Recorded before the scan, so an unsure result is also kept until the version or mask changes.
  // The early returns leave the lists half filled, which is harmless because SurelyMisses checks
  // unsure_ before using them.
  version_ = version;
  mask_ = mask;
  built_ = true;
  unsure_ = false;
  solids_.clear();
  grid_.clear();
  for (engine::Collider* c : scene.FindAll<engine::Collider>()) {
    if (!c->IsActiveAndEnabled() || c->IsTrigger()) continue;
    const int layer = c->Object().Layer();
    if (layer < 0 || layer >= 32 || !(mask & (1u << layer))) continue;
    const auto* mesh = dynamic_cast<const engine::MeshCollider*>(c);
    // What moves with a body, or a shape only the physics world knows, leaves every ray to it.
    if (!mesh || c->AttachedRigidbody()) {
      unsure_ = true;
      return;
    }
    const engine::Transform& t = c->GetTransform();
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    const glm::vec3 scale = t.LossyScale();
    const auto world = [&](const glm::vec3& p) { return position + rotation * ((c->Center() + p) * scale); };
    Solid solid;
    solid.collider = c;
    const std::vector<glm::vec3>& hullPoints = mesh->SolidHull();
    const bool hull = hullPoints.size() >= 4;  // the world's shape is then this hull
    const std::vector<glm::vec3>* corners = &hullPoints;
    if (!hull) {
      const auto& m = mesh->GetMesh();
      if (!m || m->vertices.empty()) continue;  // no shape in the world either
      corners = &m->vertices;
    }
    // Larger hulls and plain triangle meshes store no points, so a ray that touches their bounds
    // goes to the world.
    const bool faces = hull && hullPoints.size() <= kMostHullPoints;
    // Only an equal, positive scale leaves the face directions merely rotated. Other hulls get
    // their faces computed from the world corners in MakePlanes.
    if (faces && scale.x > 0.0f && scale.x == scale.y && scale.x == scale.z) {
      solid.mesh = mesh;
      solid.rotation = rotation;
    }
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& p : *corners) {
      const glm::vec3 w = world(p);
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
      if (faces) solid.points.push_back(w);
    }
    // One infinite or NaN component spoils the sum, so a single test covers all six.
    if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) {
      unsure_ = true;
      return;
    }
    solid.lo = lo;
    solid.hi = hi;
    solids_.push_back(std::move(solid));
  }
  // Cells about as large as a typical solid, so each lands in a few.
  std::vector<float> extents;
  extents.reserve(solids_.size());
  for (const Solid& s : solids_) {
    const glm::vec3 e = s.hi - s.lo;
    extents.push_back(std::max({e.x, e.y, e.z}));
  }
  if (!extents.empty()) {
    // The median keeps one huge solid from inflating the cells: extents 1, 1, 2, 2, 50 give a cell
    // of 2. The lower limit prevents division by zero in CellOf.
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2), extents.end());
    cell_ = std::max(extents[extents.size() / 2], 1e-3f);
  }
  for (std::uint32_t i = 0; i < solids_.size(); ++i) {
    const Solid& s = solids_[i];
    const long x0 = CellOf(s.lo.x), x1 = CellOf(s.hi.x), y0 = CellOf(s.lo.y), y1 = CellOf(s.hi.y);
    const long z0 = CellOf(s.lo.z), z1 = CellOf(s.hi.z);
    // A solid of 4 by 4 by 4 cells is still spread over the grid; 5 by 4 by 4 makes 80 and goes to
    // the shared list.
    if (CellSpan(x0, x1, y0, y1, z0, z1) > kMostCellsPerSolid) {
      grid_[CellKey(-(1l << 20), -(1l << 20), -(1l << 20))].push_back(i);  // the everywhere list
      continue;
    }
    for (long x = x0; x <= x1; ++x)
      for (long y = y0; y <= y1; ++y)
        for (long z = z0; z <= z1; ++z) grid_[CellKey(x, y, z)].push_back(i);
  }
  seen_.assign(solids_.size(), 0);
  query_ = 0;
}

void StillGround::MakePlanes(Solid& solid) {
  // Set even if no faces result, so the work is not repeated; Clear then refuses to vouch for the
  // solid.
  solid.planesMade = true;
  const std::vector<glm::vec3>& p = solid.points;
  if (solid.mesh) {
    // The collider's faces, kept while its hull stays, turned into the world; each pushed out to
    // the farthest corner, so supporting whatever the rounding.
    for (const glm::vec4& f : solid.mesh->SolidHullFaces()) {
      const glm::vec3 normal = glm::normalize(solid.rotation * glm::vec3(f));
      float top = -INFINITY;
      for (const glm::vec3& q : p) top = std::max(top, glm::dot(normal, q));
      solid.planes.emplace_back(normal, top);
    }
    return;
  }
  solid.planes = engine::ConvexHullFaces(p);
}

bool StillGround::Clear(const Solid& solid, const glm::vec3& a, const glm::vec3& b) {
  // The segment against the solid grown by the clearance (its faces pushed out): clipped to
  // nothing means it passes no nearer than that. Faces left out only make the solid larger.
  if (solid.planes.empty()) return false;
  // t0 to t1 is the part of the segment inside all faces so far. With da 1 and db -3 it enters at
  // 0.25; a face with da -1 and db 9 ends it at 0.1, so nothing remains and the ray is clear.
  float t0 = 0.0f, t1 = 1.0f;
  for (const glm::vec4& f : solid.planes) {
    const glm::vec3 n(f);
    const float da = glm::dot(n, a) - f.w - kClearance;
    const float db = glm::dot(n, b) - f.w - kClearance;
    if (da > 0.0f && db > 0.0f) return true;
    if (da > 0.0f) t0 = std::max(t0, da / (da - db));
    else if (db > 0.0f) t1 = std::min(t1, da / (da - db));
    if (t0 > t1) return true;
  }
  return false;
}

bool StillGround::SurelyMisses(engine::Scene& scene, std::uint64_t version, const glm::vec3& origin,
                               const glm::vec3& direction, float length, std::uint32_t mask) {
  ++asked_;
  if (!built_ || version != version_ || mask != mask_) Rebuild(scene, version, mask);
  // Written as a negated comparison so that a NaN length is refused too.
  if (unsure_ || !(length >= 0.0f) || !std::isfinite(length)) return false;
  const glm::vec3 a = origin;
  const glm::vec3 b = origin + direction * length;
  if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z)) return false;
  const glm::vec3 lo = glm::min(a, b) - glm::vec3(kClearance);
  const glm::vec3 hi = glm::max(a, b) + glm::vec3(kClearance);
  // When the counter wraps to 0, old stamps could match new queries and hide solids, so all are
  // reset.
  if (++query_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    query_ = 1;
  }
  const auto meets = [&](std::uint32_t i) {
    // A solid listed in several cells is tested once. Answering false on a repeat is right because
    // a first answer of true would already have ended the query.
    if (seen_[i] == query_) return false;
    seen_[i] = query_;
    Solid& s = solids_[i];
    if (s.hi.x < lo.x || s.lo.x > hi.x || s.hi.y < lo.y || s.lo.y > hi.y || s.hi.z < lo.z || s.lo.z > hi.z)
      return false;
    if (s.points.empty()) return true;  // triangles: only the world knows
    if (!s.planesMade) MakePlanes(s);
    return !Clear(s, a, b);
  };
  const auto look = [&](std::uint64_t key) {
    auto it = grid_.find(key);
    if (it == grid_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), meets);
  };
  if (look(CellKey(-(1l << 20), -(1l << 20), -(1l << 20)))) return false;
  const long x0 = CellOf(lo.x), x1 = CellOf(hi.x), y0 = CellOf(lo.y), y1 = CellOf(hi.y);
  const long z0 = CellOf(lo.z), z1 = CellOf(hi.z);
  // For a long ray, going through every solid once replaces visiting a great many cells.
  if (CellSpan(x0, x1, y0, y1, z0, z1) > kMostCellsPerSolid) {
    for (std::uint32_t i = 0; i < solids_.size(); ++i)
      if (meets(i)) return false;
  } else {
    for (long x = x0; x <= x1; ++x)
      for (long y = y0; y <= y1; ++y)
        for (long z = z0; z <= z1; ++z)
          if (look(CellKey(x, y, z))) return false;
  }
  ++answered_;
  return true;
}

}  // namespace tileprobe
