/*
 * Builds each primitive mesh and checks its geometry from the raw vertices and indices: winding,
 * normals, size and centring. It then checks that a mesh can be hung under a scene object as a
 * coloured part. The shape checks share one table of makers and expected sizes, so a new closed
 * convex shape centred on the origin needs only a new row.
 */
#include "engine/visual/Primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/scene/Scene.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"

using namespace engine;

TEST(Primitives, ClosedShapesFaceOutwardWithUnitNormalsAndTheirSize) {
  struct Case {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    glm::vec3 size;
  };
  // Sizes are full extents, not radii. The short capsule asks for a height of 0.2 with a radius of
  // 0.5, and its height is raised to the two caps' 1.0, which makes it a sphere.
  const Case cases[] = {
      {"box", [] { return Primitives::Box({1, 2, 3}); }, {1, 2, 3}},
      {"sphere", [] { return Primitives::Sphere(0.5f, 12, 8); }, {1, 1, 1}},
      {"icosphere", [] { return Primitives::Icosphere(2.0f, 2); }, {4, 4, 4}},
      {"capsule", [] { return Primitives::Capsule(0.5f, 3.0f, 12, 6); }, {1, 3, 1}},
      {"short capsule", [] { return Primitives::Capsule(0.5f, 0.2f, 12, 6); }, {1, 1, 1}},
      {"cylinder", [] { return Primitives::Cylinder(1.0f, 2.0f, 10); }, {2, 2, 2}},
      {"cone", [] { return Primitives::Cone(1.0f, 3.0f, 24); }, {2, 3, 2}},
      {"frustum", [] { return Primitives::Cone(1.0f, 1.0f, 8, 0.5f); }, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    ASSERT_FALSE(mesh->triangles.empty());
    ASSERT_EQ(mesh->triangles.size() % 3, 0u);
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    for (const auto& n : mesh->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    float area = 0.0f;
    for (std::size_t t = 0; t < mesh->triangles.size(); t += 3) {
      const glm::vec3 a = mesh->vertices[mesh->triangles[t]], b = mesh->vertices[mesh->triangles[t + 1]],
                      d = mesh->vertices[mesh->triangles[t + 2]];
      // (b-a)x(c-a) is the side clockwise corners face; for a convex shape round the origin it is outward.
      const glm::vec3 face = glm::cross(b - a, d - a);
      // The triangle's middle serves as the outward direction, which holds only because the shapes
      // are convex and surround the origin. A collapsed triangle fails too, since its cross
      // product is zero.
      EXPECT_GT(glm::dot(face, (a + b + d) / 3.0f), 0.0f) << "triangle " << t / 3;
      area += glm::length(face) * 0.5f;
    }
    EXPECT_GT(area, 0.0f);
    // Faceted rounds may fall short of their nominal size. A ten-sided ring with a corner on one
    // axis reaches only sin 72° = 0.951 of its radius on the other, just inside the 5 %.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mesh->bounds.Size()[k], c.size[k], c.size[k] * 0.05f) << "axis " << k;
    EXPECT_NEAR(glm::length(mesh->bounds.center), 0.0f, 1e-4f);
  }
  // Each subdivision turns one face into four: 20 faces * 4^3 = 1280 triangles, with three indices
  // each.
  EXPECT_EQ(Primitives::Icosphere(1.0f, 3)->triangles.size(), 20u * 64u * 3u);
}

TEST(Primitives, AddPartBuildsAColouredChildAtItsPlace) {
  Scene scene;
  SceneObject* tree = scene.CreateObject("tree");
  tree->GetTransform().SetPosition({5, 0, 0});
  auto trunk = Primitives::Cylinder(0.2f, 1.0f);
  // Place and scale are relative to the tree: x 5 comes from the parent and y 0.5 from the part,
  // while the trunk's height of 1 is doubled to 2. The mesh is shared with the caller, not copied.
  SceneObject* part = Primitives::AddPart(*tree, "trunk", trunk, {0.5f, 0.3f, 0.1f, 1.0f}, {0, 0.5f, 0}, {1, 2, 1});
  EXPECT_EQ(part->Parent(), tree);
  EXPECT_EQ(part->GetComponent<MeshFilter>()->GetMesh(), trunk);
  EXPECT_EQ(part->GetComponent<MeshRenderer>()->GetColor(), Color(0.5f, 0.3f, 0.1f, 1.0f));
  EXPECT_EQ(part->GetTransform().Position(), glm::vec3(5, 0.5f, 0));
  const Bounds b = part->GetComponent<MeshRenderer>()->WorldBounds();
  EXPECT_NEAR(b.Size().y, 2.0f, 1e-4f);
}
