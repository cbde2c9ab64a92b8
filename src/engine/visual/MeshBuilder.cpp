#include "engine/visual/MeshBuilder.h"

#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "engine/visual/MeshFilter.h"

namespace engine {

namespace {

/// Calls `corner(a, b, c, normal)` for each face of `shape` placed by `placement` that is not
/// degenerate, its corners turned so it still faces out; `placed` is scratch room for moved corners.
template <class F>
void Place(const Mesh& shape, const glm::mat4& placement, std::vector<glm::vec3>& placed, F&& face) {
  const bool mirrored = glm::determinant(glm::mat3(placement)) < 0.0f;
  const std::size_t n = shape.vertices.size();
  // Each corner is moved once, however many triangles share it.
  placed.resize(n);
  // placement * (v, 1) in the order glm sums it, written out: the compiler keeps it inline.
  const glm::vec3 m0(placement[0]), m1(placement[1]), m2(placement[2]), m3(placement[3]);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& v = shape.vertices[i];
    placed[i] = (m0 * v.x + m1 * v.y) + (m2 * v.z + m3);
  }
  for (std::size_t t = 0; t + 2 < shape.triangles.size(); t += 3) {
    const auto ia = static_cast<std::size_t>(shape.triangles[t]), ib = static_cast<std::size_t>(shape.triangles[t + 1]),
               ic = static_cast<std::size_t>(shape.triangles[t + 2]);
    if (ia >= n || ib >= n || ic >= n) continue;
    const glm::vec3 a = placed[ia];
    glm::vec3 b = placed[ib];
    glm::vec3 c = placed[ic];
    if (mirrored) std::swap(b, c);
    const glm::vec3 normal = glm::cross(b - a, c - a);
    const float len = glm::length(normal);
    if (len < 1e-12f) continue;
    face(a, b, c, normal / len);
  }
}

/// Appends `shape` placed by `placement`.
void Emit(Mesh& m, const Mesh& shape, const Color& color, const glm::mat4& placement, std::vector<glm::vec3>& placed) {
  Place(shape, placement, placed, [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& normal) {
    const int base = static_cast<int>(m.vertices.size());
    m.vertices.push_back(a);
    m.vertices.push_back(b);
    m.vertices.push_back(c);
    for (int k = 0; k < 3; ++k) {
      m.normals.push_back(normal);
      m.colors.push_back(color);
      m.triangles.push_back(base + k);
    }
  });
}

}  // namespace

MeshBuilder& MeshBuilder::Add(const Mesh& shape, const Color& color, const glm::mat4& placement) {
  if (parts_.empty()) parts_.reserve(64);  // more than most models have
  parts_.push_back({&shape, color, placement});
  return *this;
}

MeshBuilder& MeshBuilder::Add(const Mesh& shape, const Color& color, const glm::vec3& position, const glm::vec3& size,
                              const glm::quat& turn) {
  const glm::mat4 placement = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(turn) *
                              glm::scale(glm::mat4(1.0f), size);
  return Add(shape, color, placement);
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
  auto out = std::make_shared<Mesh>();
  Fill(*out);
  parts_.clear();
  out->RecalculateBounds();
  out->MarkChanged();
  return out;
}

void MeshBuilder::Fill(Mesh& out) const {
  // At most three corners per triangle of each part (a degenerate one is left out).
  std::size_t corners = 0;
  for (const Part& part : parts_) corners += part.shape->triangles.size() / 3 * 3;
  out.vertices.reserve(corners);
  out.normals.reserve(corners);
  out.colors.reserve(corners);
  out.triangles.reserve(corners);
  std::vector<glm::vec3> placed;
  for (const Part& part : parts_) Emit(out, *part.shape, part.color, part.placement, placed);
}

std::shared_ptr<Mesh> MeshBuilder::BuildOnFirstUse() {
  auto out = std::make_shared<Mesh>();
  // The bounds of the corners Build() would keep, without keeping them.
  bool any = false;
  glm::vec3 lo(0.0f), hi(0.0f);
  std::vector<glm::vec3> placed;
  for (const Part& part : parts_)
    Place(*part.shape, part.placement, placed, [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3&) {
      if (!any) lo = hi = a;
      any = true;
      lo = glm::min(glm::min(lo, a), glm::min(b, c));
      hi = glm::max(glm::max(hi, a), glm::max(b, c));
    });
  if (any) out->bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  out->MarkChanged();
  parts_.shrink_to_fit();
  deferred_ = out.get();
  return out;
}

void MeshBuilder::ShowOn(MeshFilter& filter, std::shared_ptr<Mesh> mesh) const {
  const bool pending = mesh.get() == deferred_ && !filled_;
  filter.SetMesh(std::move(mesh));
  if (pending) filter.FinishOnFirstUse(&MeshBuilder::FinishDeferred, this);
}

void MeshBuilder::FinishDeferred(const void* owner, Mesh& mesh) {
  const auto& self = *static_cast<const MeshBuilder*>(owner);
  // Every filter showing the mesh asks once; the first one makes it.
  if (self.filled_ || &mesh != self.deferred_) return;
  self.filled_ = true;
  self.Fill(mesh);
  mesh.MarkChanged();
}

glm::quat MeshBuilder::Turn(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace engine
