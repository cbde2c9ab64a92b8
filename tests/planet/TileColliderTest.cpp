/*
 * Checks the colliders a Hexsphere gives its tiles by casting rays at them and by comparing
 * collider shapes with tile meshes. Colliders are made during BuildPlanet, so the flag and the
 * kind are set before it. Heights and positions may change later, and the physics side is
 * synchronised before each ray so that it sees them.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "PlanetFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

namespace {

using TileColliderTest = PlanetFixture;

/// The tile a ray from far outside towards the planet centre hits on the "Tiles" layer.
Tile* TileBelow(const glm::vec3& centre, const glm::vec3& direction) {
  // Without this the ray could meet colliders where they stood before the latest move or height
  // change.
  engine::Physics::SyncTransforms();
  engine::RaycastHit hit;
  const glm::vec3 d = glm::normalize(direction);
  // The ray starts 10 units from the centre and runs 20, through the centre and out the other
  // side, so the nearest hit is the tile on the starting side. This holds for planets of radius
  // below 10; the direction must not be zero.
  if (!engine::Physics::Raycast(centre + d * 10.0f, -d, 20.0f, engine::Layers::GetMask({"Tiles"}), &hit)) return nullptr;
  return hit.collider->GetComponent<Tile>();
}

TEST_F(TileColliderTest, RaysFindTheTileUnderThemOnAMovedPlanet) {
  Hexsphere* planet = MakePlanet(2);
  planet->GenerateTileColliders = true;
  planet->GetTransform().SetPosition({4, 1, -2});
  planet->BuildPlanet();
  const glm::vec3 centre = planet->GetTransform().Position();
  for (std::size_t i : {0u, 13u, 77u, 161u}) {
    Tile* t = At(planet, i);
    EXPECT_NE(t->GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(TileBelow(centre, t->GetTransform().Position() - centre), t) << i;
  }
  // A raised tile's collider follows its new mesh.
  Tile* t = At(planet, 13);
  // The collider already exists here, so this checks that a height change reaches it: the hit must
  // lie as far from the centre as the raised face.
  t->SetExtrusionHeight(0.3f);
  engine::Physics::SyncTransforms();
  engine::RaycastHit hit;
  const glm::vec3 d = glm::normalize(t->GetTransform().Position() - centre);
  ASSERT_TRUE(engine::Physics::Raycast(centre + d * 10.0f, -d, 20.0f, engine::Layers::GetMask({"Tiles"}), &hit));
  EXPECT_NEAR(glm::length(hit.point - centre), glm::length(t->FaceCenter() - centre), 0.01f);
}

// A tile at or above the surface collides as a solid prism (one shape): rays down meet its top
// face wherever its height puts it, and a ray along the ground from a neighbour meets its wall
// before its centre. A sunken tile keeps its triangles, whose walls hold what stands in it.
TEST_F(TileColliderTest, TilesAreSolidPrismsAndSunkenOnesKeepTheirTriangles) {
  Hexsphere* planet = MakePlanet(2);
  planet->GenerateTileColliders = true;
  planet->BuildPlanet();
  const glm::vec3 centre = planet->GetTransform().Position();
  const std::uint32_t tiles = engine::Layers::GetMask({"Tiles"});
  Tile* tile = At(planet, 13);
  auto* collider = tile->GetComponent<engine::MeshCollider>();
  const std::size_t corners = tile->isHexagon ? 6u : 5u;
  // Starts 0.5 above the face's present height, so a collider that matches the mesh is hit at 0.5
  // whatever the height. A miss returns null and leaves the distance untouched.
  const auto downOnto = [&](float& distance) -> Tile* {
    engine::Physics::SyncTransforms();
    const glm::vec3 up = glm::normalize(tile->FaceCenter() - centre);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(tile->FaceCenter() + up * 0.5f, -up, 1.0f, tiles, &hit)) return nullptr;
    distance = hit.distance;
    return hit.collider->GetComponent<Tile>();
  };
  struct Case {
    float height;
    bool triangles;
  };
  // One tile goes through the heights in turn, so the last case also checks the way back from
  // triangles to a solid hull.
  for (const Case c : {Case{0.0f, false}, Case{0.3f, false}, Case{-0.1f, true}, Case{0.05f, false}}) {
    SCOPED_TRACE(c.height);
    tile->SetExtrusionHeight(c.height);
    float distance = 0.0f;
    EXPECT_EQ(downOnto(distance), tile);
    EXPECT_NEAR(distance, 0.5f, 0.01f);
    EXPECT_EQ(collider->IsConcave(), c.triangles);
    // The hull holds a top and a bottom ring of corners: 12 points for a hexagon, 10 for a
    // pentagon.
    EXPECT_EQ(collider->SolidHull().size(), c.triangles ? 0u : 2u * corners);
  }

  tile->SetExtrusionHeight(0.3f);
  Tile* next = tile->neighborTiles.front().Get();
  ASSERT_NE(next, nullptr);
  engine::Physics::SyncTransforms();
  // Lifted by 0.01 so that the ray does not start on the neighbour's own top face.
  const glm::vec3 from = next->FaceCenter() + glm::normalize(next->FaceCenter() - centre) * 0.01f;
  const glm::vec3 toward = tile->FaceCenter() - next->FaceCenter();
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(from, toward, glm::length(toward), tiles, &hit));
  EXPECT_EQ(hit.collider->GetComponent<Tile>(), tile);
  // The shared edge lies about halfway between the two centres. The ray has climbed only about
  // half of the 0.3 step there, so it meets the wall below the top.
  EXPECT_GT(hit.distance, 0.3f * glm::length(toward));
  EXPECT_LT(hit.distance, 0.7f * glm::length(toward));
}

TEST_F(TileColliderTest, SphereAndBoxCollidersAreFittedAroundTheTile) {
  for (TileColliderType kind : {TileColliderType::Sphere, TileColliderType::Box}) {
    // A scene for each kind, with the planet left at the origin, which is why the ray below can
    // use the tile's position as its direction.
    engine::Scene local("Kinds");
    auto* planet = local.CreateObject("P")->AddComponent<Hexsphere>();
    planet->detailLevel = 1;
    planet->GenerateTileColliders = true;
    planet->TileColliderType = kind;
    planet->BuildPlanet();
    Tile* t = planet->tiles[20].Get();
    const engine::Bounds& b = MeshOf(t).bounds;
    if (kind == TileColliderType::Sphere) {
      auto* s = t->GetComponent<engine::SphereCollider>();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Center(), b.center);
      for (const glm::vec3& v : MeshOf(t).vertices) EXPECT_LE(glm::length(v - b.center), s->Radius() + 1e-6f);
    } else {
      auto* box = t->GetComponent<engine::BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->Center(), b.center);
      EXPECT_EQ(box->Size(), b.Size());
    }
    EXPECT_EQ(TileBelow(glm::vec3(0.0f), t->GetTransform().Position()), t);
  }
}

TEST_F(TileColliderTest, NoCollidersUnlessAsked) {
  Hexsphere* planet = BuildPlanet(1);
  EXPECT_EQ(At(planet, 0)->GetComponent<engine::Collider>(), nullptr);
}

}  // namespace
