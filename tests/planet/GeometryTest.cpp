/*
 * Pins down the exact output of the planet's geometry helpers. An icosahedron is generated and
 * subdivided, with vertex numbering and triangle order checked as well as counts, since later
 * indices depend on them. Separate tests cover the triangle's incentre and ids, and the ordering
 * of points around a centre.
 */
#include "planet/Geometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "planet/ClockwiseComparer.h"
#include "planet/MeshTriangle.h"

namespace {

// The vertex already in the list shifts the indices by one: face (4, 0, 5) becomes (5, 1, 6). It
// also makes 1 + 12 = 13 vertices.
TEST(Geometry, IcosahedronHasTheListedCornersAndFacesOffsetByExistingVertices) {
  std::vector<glm::vec3> v{{9, 9, 9}};
  std::vector<int> idx;
  Geometry::Icosahedron(v, idx);
  ASSERT_EQ(v.size(), 13u);
  ASSERT_EQ(idx.size(), 60u);
  // Given as bit patterns so that the corners can be compared exactly instead of against rounded
  // decimals.
  const float a = std::bit_cast<float>(0x3F59C440u), b = std::bit_cast<float>(0x3F069650u);
  EXPECT_EQ(v[1], glm::vec3(0, a, b));
  EXPECT_EQ(v[5], glm::vec3(-b, 0, a));
  EXPECT_EQ(v[12], glm::vec3(0, -a, -b));
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 6), (std::vector<int>{5, 1, 6, 5, 4, 1}));
  EXPECT_EQ(std::vector<int>(idx.end() - 3, idx.end()), (std::vector<int>{12, 7, 10}));
}

// The 30 edges add one midpoint each, 12 + 30 = 42, and 20 faces become 80 with 240 indices. A
// face emits its three corner triangles first and the middle one last.
TEST(Geometry, SubdivideNumbersMidpointsInEdgeOrderAndEmitsFourTriangles) {
  std::vector<glm::vec3> v;
  std::vector<int> idx;
  Geometry::Icosahedron(v, idx);
  Geometry::Subdivide(v, idx, true);
  ASSERT_EQ(v.size(), 42u);
  ASSERT_EQ(idx.size(), 240u);
  // First face (4, 0, 5): ab = 12, bc = 13, ca = 14, midpoints not projected.
  EXPECT_EQ(v[12], (v[4] + v[0]) * 0.5f);
  EXPECT_EQ(v[13], (v[0] + v[5]) * 0.5f);
  EXPECT_EQ(v[14], (v[5] + v[4]) * 0.5f);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 12),
            (std::vector<int>{4, 12, 14, 0, 13, 12, 5, 14, 13, 14, 12, 13}));
  // Second face (4, 3, 0) shares edge 0-4 with the first: only two new vertices.
  EXPECT_EQ(std::vector<int>(idx.begin() + 12, idx.begin() + 24),
            (std::vector<int>{4, 15, 12, 3, 16, 15, 0, 12, 16, 12, 15, 16}));
}

TEST(Geometry, SubdivideKeepsSourceTrianglesInFrontWhenAsked) {
  std::vector<glm::vec3> v;
  std::vector<int> idx;
  Geometry::Icosahedron(v, idx);
  const std::vector<int> before = idx;
  Geometry::Subdivide(v, idx, false);
  ASSERT_EQ(idx.size(), 60u + 240u);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 60), before);
}

// Midpoints are matched by position, not by index pair: the second copy has its own corners 3, 4,
// 5 but reuses midpoints 6, 7, 8, giving 6 + 3 = 9 vertices.
TEST(Geometry, SubdivideReusesAnExistingVertexAtTheSameMidpoint) {
  // Two unconnected copies of one triangle: the second pass finds the first pass's midpoints.
  std::vector<glm::vec3> v{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
  std::vector<int> idx{0, 1, 2, 3, 4, 5};
  Geometry::Subdivide(v, idx, true);
  EXPECT_EQ(v.size(), 9u);
  EXPECT_EQ(std::vector<int>(idx.begin() + 12, idx.begin() + 15), (std::vector<int>{3, 6, 8}));
}

TEST(Geometry, VertexAndTriangleCountsGrowByFourPerPass) {
  std::vector<glm::vec3> v;
  std::vector<int> idx;
  Geometry::Icosahedron(v, idx);
  for (int level = 1; level <= 5; ++level) {
    Geometry::Subdivide(v, idx, true);
    // This is 4 to the power of level. Level 1 gives 42 vertices, level 5 gives 10 * 1024 + 2 =
    // 10242.
    const std::size_t p = std::size_t{1} << (2 * level);
    EXPECT_EQ(v.size(), 10 * p + 2) << level;
    EXPECT_EQ(idx.size(), 3 * 20 * p) << level;
  }
}

// The id counter is static and other tests may have advanced it, so ids are checked relative to
// its value at the start. The sides opposite the corners are 5, 3 and 4, so x = 3 * 4 / 12 = 1 and
// z = 4 * 3 / 12 = 1.
TEST(MeshTriangle, IncentreWeighsCornersByTheOppositeSideAndIdsCount) {
  const int first = MeshTriangle::ID;
  MeshTriangle t({0, 0, 0}, {4, 0, 0}, {0, 0, 3}, 3, 4, 5);
  MeshTriangle u({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 6, 7, 8);
  EXPECT_EQ(t.Id, first);
  EXPECT_EQ(u.Id, first + 1);
  EXPECT_EQ(MeshTriangle::ID, first + 2);
  EXPECT_EQ(t.Indices, (std::array<int, 3>{3, 4, 5}));
  const glm::vec3 c = t.GetIncenter();  // a 3-4-5 triangle has inradius 1
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 0.0f);
  EXPECT_FLOAT_EQ(c.z, 1.0f);
}

// IsClockwise gives 1 when the first point comes first, whereas Compare gives -1 for the same
// order, as sorting expects. In the first check both points lie on the centre's vertical line at
// distances 3 and 4, so the nearer one leads.
TEST(ClockwiseComparer, OrdersByAngleFromPlusZTowardsPlusXThenByDistance) {
  const glm::vec3 o{1, 5, 1};
  // y plays no part in the angle but does in the distance tie-break.
  EXPECT_EQ(ClockwiseComparer::IsClockwise({2, 0, 1}, {2, 7, 1}, {2, 3, 1}), 1);
  EXPECT_EQ(ClockwiseComparer::IsClockwise({2, 0, 2}, {2, 0, 2}, o), 0);
  EXPECT_EQ(ClockwiseComparer::IsClockwise(o + glm::vec3(0, 0, 1), o + glm::vec3(1, 0, 0), o), 1);
  EXPECT_EQ(ClockwiseComparer::IsClockwise(o + glm::vec3(1, 0, 0), o + glm::vec3(0, 0, 1), o), -1);
  EXPECT_EQ(ClockwiseComparer::IsClockwise(o + glm::vec3(1, 0, 1), o + glm::vec3(2, 0, 2), o), 1);
  EXPECT_EQ(ClockwiseComparer::IsClockwise(o + glm::vec3(2, 0, 2), o + glm::vec3(1, 0, 1), o), -1);
  ClockwiseComparer cmp(o);
  EXPECT_EQ(cmp.Compare(o + glm::vec3(0, 0, 1), o + glm::vec3(1, 0, 0)), -1);

  // The order starts and ends at the -z direction, so (-1, 0, -1) and (0, 0, -1), though
  // neighbours in angle, land at opposite ends.
  std::vector<glm::vec3> pts{{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {-1, 0, -1}};
  ClockwiseComparer::Sort(pts, glm::vec3(0.0f));
  // atan2(x, z): (-1,-1) -3pi/4, (-1,0) -pi/2, (0,1) 0, (1,0) and (2,0) pi/2 nearer first, (0,-1) pi.
  EXPECT_EQ(pts, (std::vector<glm::vec3>{{-1, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {0, 0, -1}}));
}

}  // namespace
