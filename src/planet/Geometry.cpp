/*
 * Produces the triangle mesh a sphere is approximated with. Icosahedron appends the starting
 * solid, and each Subdivide pass replaces or extends the triangle list with four smaller triangles
 * per old one. Within a pass an edge map and a point index make neighbouring triangles share their
 * midpoint vertices, without which the mesh would fall apart into unconnected triangles.
 */
#include "planet/Geometry.h"

#include <array>
#include <bit>
#include <cstdint>

#include "planet/EdgeKeyMap.h"
#include "planet/PointIndex.h"

namespace {

// The squares of the two values add up to 1, so every corner built from them and a zero has unit
// length.
const float kA = std::bit_cast<float>(0x3F59C440u);  // 0.8506508
const float kB = std::bit_cast<float>(0x3F069650u);  // 0.5257311

constexpr std::array<int, 60> kFaces = {
    4, 0, 5,  4, 3, 0,  3, 1, 0,  0, 1, 2,   0, 2, 5,   2, 8, 5,   2, 7, 8,  1, 7, 2,  1, 6, 7,  6, 11, 7,
    11, 8, 7, 11, 10, 8, 11, 9, 10, 9, 4, 10, 4, 5, 10, 10, 5, 8, 3, 4, 9,  3, 9, 6,  3, 6, 1, 11, 6, 9};

}  // namespace

void Geometry::Icosahedron(std::vector<glm::vec3>& vertices, std::vector<int>& indices) {
  // Taken before the corners are appended: with 5 vertices already present, face index 4 becomes
  // 9.
  const int offset = static_cast<int>(vertices.size());
  const glm::vec3 corners[12] = {{0, kA, kB},  {0, kA, -kB},  {kA, kB, 0},  {-kA, kB, 0},
                                 {-kB, 0, kA}, {kB, 0, kA},   {-kB, 0, -kA}, {kB, 0, -kA},
                                 {kA, -kB, 0}, {-kA, -kB, 0}, {0, -kA, kB}, {0, -kA, -kB}};
  vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
  indices.reserve(indices.size() + kFaces.size());
  for (int i : kFaces) indices.push_back(i + offset);
}

void Geometry::Subdivide(std::vector<glm::vec3>& vectors, std::vector<int>& indices, bool removeSourceTriangles) {
  const std::size_t triangleCount = indices.size() / 3;
  // A closed mesh gains one vertex per edge, 1.5 per triangle; open ones up to three.
  vectors.reserve(vectors.size() + triangleCount * 3);
  EdgeKeyMap midpoints;
  midpoints.Reserve(triangleCount * 2);
  PointIndex points(vectors);
  points.Reserve(vectors.size() + triangleCount * 2);
  // Existing vertices are entered first so that a midpoint falling on one of them can reuse it.
  for (std::size_t v = 0; v < vectors.size(); ++v) points.Add(static_cast<int>(v));

  std::vector<int> next;
  next.reserve((removeSourceTriangles ? 0 : indices.size()) + triangleCount * 12);
  if (!removeSourceTriangles) next = indices;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // This call order fixes the numbering of the new vertices.
    const int ab = GetMidpointIndex(midpoints, points, vectors, a, b);
    const int bc = GetMidpointIndex(midpoints, points, vectors, b, c);
    const int ca = GetMidpointIndex(midpoints, points, vectors, c, a);
    // Three corner triangles and the middle one, all wound like a, b, c. One pass over the
    // icosahedron turns 20 triangles into 80 and 12 vertices into 42, one more for each of its 30
    // edges.
    next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ca, ab, bc});
  }
  indices = std::move(next);
}

int Geometry::GetMidpointIndex(EdgeKeyMap& midpointIndices, PointIndex& points, std::vector<glm::vec3>& vertices,
                               int i0, int i1) {
  const std::uint64_t key = EdgeKeyMap::Key(i0, i1);
  const int known = midpointIndices.Find(key);
  // The second triangle on a shared edge ends here, whichever way round it names the edge.
  if (known >= 0) return known;
  const glm::vec3 m = (vertices[static_cast<std::size_t>(i0)] + vertices[static_cast<std::size_t>(i1)]) * 0.5f;
  // Appended first and taken back when a vertex already stands there.
  const int added = static_cast<int>(vertices.size());
  vertices.push_back(m);
  const int result = points.Insert(added);
  if (result != added) vertices.pop_back();
  // The edge remembers the index finally used, whether new or reused.
  midpointIndices.Insert(key, result);
  return result;
}
