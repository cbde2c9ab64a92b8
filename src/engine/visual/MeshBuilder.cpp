#include "engine/visual/MeshBuilder.h"

#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

void Emit(Mesh& m, const Mesh& shape, const Color& color, const glm::mat4& placement) {
  const bool mirrored = glm::determinant(glm::mat3(placement)) < 0.0f;
  const std::size_t n = shape.vertices.size();
  for (std::size_t t = 0; t + 2 < shape.triangles.size(); t += 3) {
    const auto ia = static_cast<std::size_t>(shape.triangles[t]), ib = static_cast<std::size_t>(shape.triangles[t + 1]),
               ic = static_cast<std::size_t>(shape.triangles[t + 2]);
    if (ia >= n || ib >= n || ic >= n) continue;
    glm::vec3 a = glm::vec3(placement * glm::vec4(shape.vertices[ia], 1.0f));
    glm::vec3 b = glm::vec3(placement * glm::vec4(shape.vertices[ib], 1.0f));
    glm::vec3 c = glm::vec3(placement * glm::vec4(shape.vertices[ic], 1.0f));
    if (mirrored) std::swap(b, c);
    const glm::vec3 face = glm::cross(b - a, c - a);
    const float len = glm::length(face);
    if (len < 1e-12f) continue;
    const glm::vec3 normal = face / len;
    const int base = static_cast<int>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {normal, normal, normal});
    m.colors.insert(m.colors.end(), {color, color, color});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
  }
}

}  // namespace

MeshBuilder& MeshBuilder::Add(const Mesh& shape, const Color& color, const glm::mat4& placement) {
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
  // At most three corners per triangle of each part (a degenerate one is left out).
  std::size_t corners = 0;
  for (const Part& part : parts_) corners += part.shape->triangles.size() / 3 * 3;
  out->vertices.reserve(corners);
  out->normals.reserve(corners);
  out->colors.reserve(corners);
  out->triangles.reserve(corners);
  for (const Part& part : parts_) Emit(*out, *part.shape, part.color, part.placement);
  parts_.clear();
  out->RecalculateBounds();
  out->MarkChanged();
  return out;
}

glm::quat MeshBuilder::Turn(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace engine
