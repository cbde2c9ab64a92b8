#include "engine/visual/MeshBuilder.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/visual/Primitives.h"

using namespace engine;

namespace {

struct Placed {
  const Mesh* shape;
  Color color;
  glm::mat4 placement;
};

/// The flat triangles a part should give, each corner moved on its own: what the builder's
/// output is checked against, in the order the parts were added.
std::vector<glm::vec3> Expected(const std::vector<Placed>& parts) {
  std::vector<glm::vec3> corners;
  for (const Placed& p : parts) {
    const bool mirrored = glm::determinant(glm::mat3(p.placement)) < 0.0f;
    const auto& v = p.shape->vertices;
    for (std::size_t t = 0; t + 2 < p.shape->triangles.size(); t += 3) {
      const auto ia = static_cast<std::size_t>(p.shape->triangles[t]);
      const auto ib = static_cast<std::size_t>(p.shape->triangles[t + 1]);
      const auto ic = static_cast<std::size_t>(p.shape->triangles[t + 2]);
      if (ia >= v.size() || ib >= v.size() || ic >= v.size()) continue;
      glm::vec3 a = glm::vec3(p.placement * glm::vec4(v[ia], 1.0f));
      glm::vec3 b = glm::vec3(p.placement * glm::vec4(v[ib], 1.0f));
      glm::vec3 c = glm::vec3(p.placement * glm::vec4(v[ic], 1.0f));
      if (mirrored) std::swap(b, c);
      if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) continue;
      corners.insert(corners.end(), {a, b, c});
    }
  }
  return corners;
}

}  // namespace

// Shared corners (a sphere), a mirrored part, a part shrunk to a point and a shape with a
// corner index past its end: each part lands in order, flat, in its own colour, facing out.
TEST(MeshBuilder, PartsLandInOrderFlatShadedInTheirColoursAndFacingOut) {
  const auto ball = Primitives::Icosphere(0.5f, 1);
  const auto box = Primitives::Box();
  Mesh broken;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  broken.triangles = {0, 1, 2, 0, 1, 7};
  const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, grey{0.5f, 0.5f, 0.5f};
  const glm::mat4 moved = glm::translate(glm::mat4(1.0f), {2, 0, 0}) * glm::mat4_cast(MeshBuilder::Turn(30, {0, 1, 1}));
  const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), {-2, 1, 0}) * glm::scale(glm::mat4(1.0f), {-1, 0.5f, 1});
  const glm::mat4 flat = glm::scale(glm::mat4(1.0f), glm::vec3(0.0f));
  const std::vector<Placed> parts = {
      {ball.get(), red, moved}, {box.get(), green, mirror}, {ball.get(), blue, flat}, {&broken, grey, glm::mat4(1.0f)}};

  MeshBuilder builder;
  EXPECT_TRUE(builder.Empty());
  for (const Placed& p : parts) builder.Add(*p.shape, p.color, p.placement);
  EXPECT_FALSE(builder.Empty());
  const std::shared_ptr<Mesh> mesh = builder.Build();

  const std::vector<glm::vec3> want = Expected(parts);
  ASSERT_EQ(want.size(), ball->triangles.size() + box->triangles.size() + 3);  // the flat ball and the bad index drop out
  EXPECT_EQ(mesh->vertices, want);
  ASSERT_EQ(mesh->normals.size(), want.size());
  ASSERT_EQ(mesh->colors.size(), want.size());
  ASSERT_EQ(mesh->triangles.size(), want.size());
  const std::size_t ballEnd = ball->triangles.size(), boxEnd = ballEnd + box->triangles.size();
  const glm::vec3 centres[] = {{2, 0, 0}, {-2, 1, 0}};
  for (std::size_t t = 0; t < want.size(); t += 3) {
    SCOPED_TRACE(t);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(mesh->triangles[t + k], static_cast<int>(t + k));
    const glm::vec3 face = glm::normalize(glm::cross(want[t + 1] - want[t], want[t + 2] - want[t]));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(glm::length(mesh->normals[t + k] - face), 1e-5f);
    const Color& c = mesh->colors[t];
    EXPECT_EQ(c.r, t < ballEnd ? 1.0f : t < boxEnd ? 0.0f : 0.5f);
    EXPECT_EQ(c.g, t < ballEnd ? 0.0f : t < boxEnd ? 1.0f : 0.5f);
    if (t < boxEnd) {
      const glm::vec3 middle = (want[t] + want[t + 1] + want[t + 2]) / 3.0f;
      EXPECT_GT(glm::dot(face, middle - centres[t < ballEnd ? 0 : 1]), 0.0f) << "faces out, mirrored too";
    }
  }
  glm::vec3 lo = want[0], hi = want[0];
  for (const glm::vec3& p : want) lo = glm::min(lo, p), hi = glm::max(hi, p);
  EXPECT_LT(glm::length(mesh->bounds.Min() - lo), 1e-5f);
  EXPECT_LT(glm::length(mesh->bounds.Max() - hi), 1e-5f);

  // The builder starts again empty; the mesh it gave is its own.
  EXPECT_TRUE(builder.Empty());
  const std::shared_ptr<Mesh> next = builder.Add(*box, red, glm::mat4(1.0f)).Build();
  EXPECT_EQ(next->vertices.size(), box->triangles.size());
  EXPECT_EQ(mesh->vertices.size(), want.size());
}

// Into a mesh that had something: all of it is replaced, and drawers see the change.
TEST(MeshBuilder, BuildIntoReplacesWhatTheMeshHadWithWhatBuildWouldGive) {
  const auto box = Primitives::Box();
  const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), {-2, 1, 0}) * glm::scale(glm::mat4(1.0f), {-1, 0.5f, 1});
  MeshBuilder builder;
  const std::shared_ptr<Mesh> built = builder.Add(*box, {0, 1, 0}, mirror).Build();
  Mesh into = *Primitives::Icosphere(1.0f, 1);
  into.RecalculateNormals();
  const std::uint64_t version = into.Version();
  builder.Add(*box, {0, 1, 0}, mirror).BuildInto(into);
  EXPECT_TRUE(builder.Empty());
  EXPECT_GT(into.Version(), version);
  EXPECT_EQ(into.vertices, built->vertices);
  EXPECT_EQ(into.normals, built->normals);
  EXPECT_EQ(into.colors, built->colors);
  EXPECT_EQ(into.triangles, built->triangles);
  EXPECT_TRUE(into.uv.empty());
  EXPECT_EQ(into.bounds.center, built->bounds.center);
  EXPECT_EQ(into.bounds.extents, built->bounds.extents);
}
