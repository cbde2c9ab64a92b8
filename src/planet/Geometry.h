// The regular icosahedron and the four-way subdivision of triangle meshes that the planet is made from.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

class EdgeKeyMap;
class PointIndex;

class Geometry {
 public:
  /// Appends the 12 unit icosahedron vertices and its 20 triangles (60 indices, offset by the
  /// number of vertices already in the list).
  static void Icosahedron(std::vector<glm::vec3>& vertices, std::vector<int>& indices);
  /// Splits every triangle into four at its edge midpoints (not projected onto the sphere); with
  /// removeSourceTriangles false the old triangles stay in front of the new ones.
  static void Subdivide(std::vector<glm::vec3>& vectors, std::vector<int>& indices, bool removeSourceTriangles);

 private:
  /// Vertex index of the midpoint of edge (i0, i1); a new midpoint reuses an existing vertex at
  /// exactly that point, otherwise it is appended.
  static int GetMidpointIndex(EdgeKeyMap& midpointIndices, PointIndex& points, std::vector<glm::vec3>& vertices,
                              int i0, int i1);
};
