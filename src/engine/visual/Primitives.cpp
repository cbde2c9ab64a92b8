// Builds simple meshes (box, spheres, capsule, cylinder, cone) for models made of primitive parts.
#include "engine/visual/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene/Scene.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"

namespace engine {
namespace {

/// Appends vertices and triangles; every triangle is wound so its face normal agrees with the
/// outward direction it is given, so no shape below has to get its corner order right by hand.
struct Builder {
  // Held by reference: the shape functions keep the owning pointer beside the builder while it
  // works.
  Mesh& mesh;

  /// Room for `vertices` corners and `triangles` triangles, so the arrays are not grown bit by bit.
  void Reserve(std::size_t vertices, std::size_t triangles) {
    // Normals get the same room as vertices because Vertex adds them in pairs. Dropped triangles
    // may leave some of the index room unused.
    mesh.vertices.reserve(vertices);
    mesh.normals.reserve(vertices);
    mesh.triangles.reserve(3 * triangles);
  }

  // Returns the new corner's index, which reads both arrays because they grow together.
  int Vertex(const glm::vec3& p, const glm::vec3& n) {
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    return static_cast<int>(mesh.vertices.size()) - 1;
  }

  /// A triangle of shared vertices, oriented by their normals. Degenerate ones are dropped.
  void Tri(int a, int b, int c) {
    const auto& v = mesh.vertices;
    glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
    // The limit on the squared cross product is absolute, not relative to the shape: a right
    // triangle with legs of 0.001 gives 1e-12 and stays, one with legs of 0.0001 gives 1e-16 and
    // is dropped.
    if (glm::dot(face, face) < 1e-14f) return;
    const auto& n = mesh.normals;
    // Only the sign matters, so the sum of the normals serves as well as their average. Swapping
    // two corners reverses the winding.
    if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
    mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
  }

  /// A flat triangle with its own vertices, facing away from `inside`.
  void FlatTri(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& inside) {
    glm::vec3 face = glm::cross(b - a, c - a);
    if (glm::dot(face, face) < 1e-14f) return;
    // The way from `inside` to the triangle's centre counts as outward, which holds for shapes
    // whose faces all look away from that one point.
    if (glm::dot(face, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      // Turned along with the winding, since the stored normal is taken from it.
      face = -face;
    }
    const glm::vec3 n = glm::normalize(face);
    const int i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n);
    mesh.triangles.insert(mesh.triangles.end(), {i, j, k});
  }

  // The quad is split along a-c, so the corners must follow each other around its edge; either
  // direction will do, as FlatTri orients each half itself.
  void FlatQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                const glm::vec3& inside) {
    FlatTri(a, b, c, inside);
    FlatTri(a, c, d, inside);
  }
};

// The normals were set with the corners and are not recalculated: that would shade a seam where a
// sphere's first and last columns are separate vertices at the same place.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh, std::string name) {
  mesh->name = std::move(name);
  mesh->RecalculateBounds();
  mesh->MarkChanged();
  return mesh;
}

// A point on a level circle around the y axis; angle 0 lies on +x and a quarter turn on +z.
glm::vec3 Ring(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

/// Rings of a sphere split at the equator, the halves `halfGap` above and below it (a capsule).
void SphereRings(Builder& b, float radius, int segments, int rings, float halfGap) {
  // An odd count goes up by one (5 becomes 6), and anything below 2 becomes 2.
  rings = std::max(2, rings + (rings % 2));  // even, so the equator is a ring
  segments = std::max(3, segments);
  const auto rows = static_cast<std::size_t>(rings + 1 + (halfGap > 0.0f ? 1 : 0));
  const auto columns = static_cast<std::size_t>(segments);
  // A capsule of 16 segments and 8 rings has 10 rows: room for 10 * 17 = 170 vertices and 9 * 16 *
  // 2 = 288 triangles, a few more than the poles leave.
  b.Reserve(rows * (columns + 1), (rows - 1) * columns * 2);
  std::vector<std::vector<int>> grid;
  grid.reserve(rows);
  for (int i = 0; i <= rings; ++i) {
    const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    // The equator ring appears twice with a gap: the top half's and the bottom half's.
    const int copies = (halfGap > 0.0f && i == rings / 2) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      // The equator's first copy goes up with the top half and the second goes down with the
      // bottom half; the band between them becomes the capsule's straight side.
      const bool top = i < rings / 2 || (i == rings / 2 && copy == 0);
      const float offset = top ? halfGap : -halfGap;
      std::vector<int> row;
      // One column more than there are segments: the last repeats the first one's place, so the j
      // + 1 lookups below need no wrap-around.
      for (int j = 0; j <= segments; ++j) {
        const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        // The unit direction from the centre is also the normal; the offset moves the position
        // only.
        glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        row.push_back(b.Vertex(n * radius + glm::vec3(0.0f, offset, 0.0f), n));
      }
      grid.push_back(std::move(row));
    }
  }
  // Joins neighbouring rows by two triangles per column. At a pole a whole row falls on one point,
  // so one of the two has no area and Tri drops it.
  for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      const int a = grid[i][j], c = grid[i][j + 1], d = grid[i + 1][j + 1], e = grid[i + 1][j];
      b.Tri(a, c, d);
      b.Tri(a, d, e);
    }
  }
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Box(const glm::vec3& size) {
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  // Six faces of two triangles, each triangle with three corners of its own.
  b.Reserve(36, 12);
  const glm::vec3 h = size * 0.5f;
  // Corners 0 to 3 go round the -z side and 4 to 7 repeat them at +z, so corner i + 4 lies
  // straight across from corner i.
  const glm::vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                          {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  const glm::vec3 o(0.0f);
  b.FlatQuad(c[0], c[1], c[2], c[3], o);  // -z
  b.FlatQuad(c[4], c[5], c[6], c[7], o);  // +z
  b.FlatQuad(c[0], c[4], c[7], c[3], o);  // -x
  b.FlatQuad(c[1], c[5], c[6], c[2], o);  // +x
  b.FlatQuad(c[0], c[1], c[5], c[4], o);  // -y
  b.FlatQuad(c[3], c[2], c[6], c[7], o);  // +y
  return Finish(mesh, "Box");
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  SphereRings(b, radius, segments, rings, 0.0f);
  return Finish(mesh, "Sphere");
}

std::shared_ptr<Mesh> Primitives::Icosphere(float radius, int subdivisions) {
  // The golden ratio: with it, the twelve points below are the corners of a regular icosahedron.
  // They are kept at unit length until the radius is applied at the end.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : points) p = glm::normalize(p);
  std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                           {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // Every split makes four triangles of one, so the upper limit of 7 already means 20 * 4^7 =
  // 327680 triangles.
  subdivisions = std::clamp(subdivisions, 0, 7);
  for (int s = 0; s < subdivisions; ++s) {
    // Remembers the midpoints of this pass, so the two triangles along an edge share one point
    // instead of adding it twice.
    std::map<std::pair<int, int>, int> midpoints;
    auto mid = [&](int a, int b) {
      // Neighbouring triangles may walk their common edge in opposite directions; sorted, (5, 0)
      // and (0, 5) both give (0, 5).
      auto key = std::minmax(a, b);
      auto it = midpoints.find(key);
      if (it != midpoints.end()) return it->second;
      // Normalising lifts the midpoint from the flat edge out to the unit sphere; without it the
      // splits would only cut up the icosahedron's flat sides.
      points.push_back(glm::normalize(points[a] + points[b]));
      return midpoints[key] = static_cast<int>(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    next.reserve(faces.size() * 4);
    for (const auto& f : faces) {
      const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      // Three triangles keep one old corner each, and the fourth joins the midpoints.
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  b.Reserve(3 * faces.size(), faces.size());
  // Here the shared points become separate corners for each face, which gives the faceted look.
  // The empty braces stand for the origin as the inside point.
  for (const auto& f : faces) b.FlatTri(points[f[0]] * radius, points[f[1]] * radius, points[f[2]] * radius, {});
  return Finish(mesh, "Icosphere");
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  // Height 2 and radius 0.5 leave 0.5, so the straight side runs from -0.5 to 0.5 and the caps
  // reach -1 and 1. A height below twice the radius leaves 0, which makes a plain sphere.
  const float halfGap = std::max(0.0f, height * 0.5f - radius);
  SphereRings(b, radius, segments, rings, halfGap);
  return Finish(mesh, "Capsule");
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
  // With equal radii the slope is zero and the side normals point straight out. Cone has already
  // finished the mesh, so only its name is replaced.
  auto mesh = Cone(radius, height, segments, radius);
  mesh->name = "Cylinder";
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, int segments, float topRadius) {
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  segments = std::max(3, segments);
  {
    // A side ring pair and the bottom fan, and the top fan of a frustum.
    const auto ring = static_cast<std::size_t>(segments) + 1;
    const bool capped = topRadius > 0.0f;
    // With 16 segments a ring has 17 vertices: 34 for the side and 18 for the bottom make 52, and
    // a top cap brings it to 70.
    b.Reserve(2 * ring + 1 + ring + (capped ? 1 + ring : 0), static_cast<std::size_t>(segments) * (capped ? 4 : 2));
  }
  const float h = height * 0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Side normals lean up by the slope so the shading stays smooth around the axis.
  const float slope = (radius - topRadius) / std::max(height, 1e-6f);
  std::vector<int> bottom, top;
  for (int j = 0; j <= segments; ++j) {
    const float a = step * static_cast<float>(j);
    const glm::vec3 n = glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a)));
    bottom.push_back(b.Vertex(Ring(radius, a, -h), n));
    // At a tip these vertices all share one place, but each keeps the normal of its own direction.
    top.push_back(b.Vertex(Ring(topRadius, a, h), n));
  }
  for (int j = 0; j < segments; ++j) {
    b.Tri(bottom[j], bottom[j + 1], top[j + 1]);
    // Needed for a frustum only: at a tip, top[j] and top[j + 1] coincide and this half of the
    // quad has no area.
    if (topRadius > 0.0f) b.Tri(bottom[j], top[j + 1], top[j]);
  }
  // Caps: flat fans.
  const glm::vec3 down(0, -1, 0), up(0, 1, 0);
  // The caps get vertices of their own, though the side has some at the same places: shared ones
  // could hold only one normal, and the rim would lose its sharp edge.
  const int bc = b.Vertex({0, -h, 0}, down);
  std::vector<int> rim;
  for (int j = 0; j <= segments; ++j) rim.push_back(b.Vertex(Ring(radius, step * static_cast<float>(j), -h), down));
  for (int j = 0; j < segments; ++j) b.Tri(bc, rim[j], rim[j + 1]);
  if (topRadius > 0.0f) {
    const int tc = b.Vertex({0, h, 0}, up);
    rim.clear();
    for (int j = 0; j <= segments; ++j) rim.push_back(b.Vertex(Ring(topRadius, step * static_cast<float>(j), h), up));
    for (int j = 0; j < segments; ++j) b.Tri(tc, rim[j], rim[j + 1]);
  }
  return Finish(mesh, "Cone");
}

SceneObject* Primitives::AddPart(SceneObject& parent, std::string name, std::shared_ptr<Mesh> mesh, const Color& color,
                                 const glm::vec3& localPosition, const glm::vec3& localScale,
                                 const glm::quat& localRotation) {
  // Created under the parent first, so the local placement set next is relative to it.
  SceneObject* part = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
  Transform& t = part->GetTransform();
  t.SetLocalPosition(localPosition);
  t.SetLocalRotation(localRotation);
  t.SetLocalScale(localScale);
  part->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  // Each part gets a new material, so recolouring one leaves parts with the same mesh alone. The
  // name is read back from the part because `name` was moved away above.
  part->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(part->Name(), color));
  return part;
}

}  // namespace engine
