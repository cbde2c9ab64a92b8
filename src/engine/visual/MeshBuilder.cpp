#include "engine/visual/MeshBuilder.h"

#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

/// Appends `shape` placed by `placement`; `placed` is scratch room for its moved corners.
void Emit(Mesh& m, const Mesh& shape, const Color& color, const glm::mat4& placement, std::vector<glm::vec3>& placed) {
  const bool mirrored = glm::determinant(glm::mat3(placement)) < 0.0f;
  const std::size_t n = shape.vertices.size();
  // Each corner is moved once, however many triangles share it: placement * (v, 1) in the order
  // glm sums it, written out so the compiler keeps it inline.
  placed.resize(n);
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
    const glm::vec3 face = glm::cross(b - a, c - a);
    const float len = glm::length(face);
    if (len < 1e-12f) continue;
    const glm::vec3 normal = face / len;
    const int base = static_cast<int>(m.vertices.size());
    m.vertices.push_back(a);
    m.vertices.push_back(b);
    m.vertices.push_back(c);
    for (int k = 0; k < 3; ++k) {
      m.normals.push_back(normal);
      m.colors.push_back(color);
      m.triangles.push_back(base + k);
    }
  }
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
  BuildInto(*out);
  return out;
}

void MeshBuilder::BuildInto(Mesh& out) {
  out.vertices.clear();
  out.normals.clear();
  out.colors.clear();
  out.triangles.clear();
  out.uv.clear();
  // At most three corners per triangle of each part (a degenerate one is left out).
  std::size_t corners = 0;
  for (const Part& part : parts_) corners += part.shape->triangles.size() / 3 * 3;
  out.vertices.reserve(corners);
  out.normals.reserve(corners);
  out.colors.reserve(corners);
  out.triangles.reserve(corners);
  std::vector<glm::vec3> placed;
  for (const Part& part : parts_) Emit(out, *part.shape, part.color, part.placement, placed);
  parts_.clear();
  out.RecalculateBounds();
  out.MarkChanged();
}

glm::quat MeshBuilder::Turn(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace engine
