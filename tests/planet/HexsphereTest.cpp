/*
 * Checks the planet builder over its whole range of detail levels and from several starting
 * states. Each test creates a planet, sets public fields, triggers the work and reads back tiles,
 * meshes, ids and transforms; fields such as Invert and GenerateAsSingleMesh have to be set before
 * BuildPlanet. Neighbour lists are compared with ones worked out afresh from the raw vertex and
 * index arrays. The planet list and the next planet id are static and shared between tests, so id
 * checks are relative.
 */
#include "planet/Hexsphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "PlanetFixture.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Layers.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/Geometry.h"
#include "planet/NavigationManager.h"

namespace {

using HexsphereTest = PlanetFixture;

// Level n gives 10 * 4^n + 2 tiles and 20 * 4^n triangles. Level 2, for example, gives 10 * 16 + 2
// = 162 tiles and 20 * 16 = 320 triangles.
TEST_F(HexsphereTest, EveryDetailLevelHasTheExpectedTilesPentagonsAndTriangles) {
  struct Row {
    int level, tiles, triangles;
  };
  for (const Row row : {Row{0, 12, 20}, Row{1, 42, 80}, Row{2, 162, 320}, Row{3, 642, 1280}, Row{4, 2562, 5120},
                        Row{5, 10242, 20480}}) {
    engine::Scene local("Levels");
    auto* planet = local.CreateObject("P")->AddComponent<Hexsphere>();
    planet->detailLevel = row.level;
    planet->BuildPlanet();
    EXPECT_EQ(planet->TileCount, row.tiles) << row.level;
    EXPECT_EQ(static_cast<int>(planet->tiles.size()), row.tiles);
    EXPECT_EQ(static_cast<int>(planet->Indices().size()) / 3, row.triangles);
    const auto pentagons = std::count_if(planet->tiles.begin(), planet->tiles.end(), [](auto& t) { return !t->isHexagon; });
    EXPECT_EQ(pentagons, 12) << row.level;
    for (auto& t : planet->tiles) {
      // One neighbour per edge and one vertex per corner. A fan over n corners has n - 2
      // triangles, so a hexagon stores 4 * 3 = 12 indices and a pentagon 3 * 3 = 9.
      ASSERT_EQ(t->neighborTiles.size(), t->isHexagon ? 6u : 5u);
      ASSERT_EQ(MeshOf(t.Get()).vertices.size(), t->isHexagon ? 6u : 5u);
      ASSERT_EQ(MeshOf(t.Get()).triangles.size(), t->isHexagon ? 12u : 9u);
    }
    EXPECT_TRUE(planet->tilesGenerated);
  }
}

// Levels outside 0 to 5 are pulled to the nearer end and the field itself changes, so later
// readers of detailLevel see the level really built.
TEST_F(HexsphereTest, DetailLevelIsClampedAndWrittenBack) {
  Hexsphere* low = BuildPlanet(-3);
  EXPECT_EQ(low->detailLevel, 0);
  EXPECT_EQ(low->TileCount, 12);
  for (auto& t : low->tiles) EXPECT_EQ(t->neighborTiles.size(), 5u);
  Hexsphere* high = BuildPlanet(9);
  EXPECT_EQ(high->detailLevel, 5);
  EXPECT_EQ(high->TileCount, 10242);
}

TEST_F(HexsphereTest, LevelZeroTilesFollowTheFirstMeetingOfVerticesInTheFaceList) {
  Hexsphere* planet = BuildPlanet(0);
  std::vector<glm::vec3> ico;
  std::vector<int> faces;
  Geometry::Icosahedron(ico, faces);
  // Entry k is the icosahedron vertex under tile k, found by reading the face list corner by
  // corner and noting each vertex when it first appears. A new face order in Geometry::Icosahedron
  // needs new numbers here.
  const int order[12] = {4, 0, 5, 3, 1, 2, 8, 7, 6, 11, 10, 9};
  const int tilesLayer = engine::Layers::NameToLayer("Tiles");
  ASSERT_GE(tilesLayer, 0);
  for (int k = 0; k < 12; ++k) {
    Tile* t = At(planet, static_cast<std::size_t>(k));
    EXPECT_EQ(t->Name(), "Tile_" + std::to_string(k));
    EXPECT_EQ(t->Object().Tag(), "Tile");
    EXPECT_EQ(t->Object().Layer(), tilesLayer);
    EXPECT_EQ(t->Object().Parent(), &planet->Object());
    EXPECT_EQ(t->parentPlanet.Get(), planet);
    // A pentagon's centre lies on its vertex's direction, a bit inside the sphere.
    const glm::vec3 p = t->GetTransform().Position();
    EXPECT_GT(glm::dot(glm::normalize(p), glm::normalize(ico[static_cast<std::size_t>(order[k])])), 0.99999f) << k;
    EXPECT_LT(glm::length(p), 1.0f);
    EXPECT_GT(glm::dot(t->GetTransform().Up(), glm::normalize(p)), 0.9999f);
  }
  // Ids follow creation order.
  for (int k = 1; k < 12; ++k) EXPECT_EQ(At(planet, k)->getID(), At(planet, 0)->getID() + k);
}

TEST_F(HexsphereTest, NeighboursAreTheCornersOfTheTrianglesAroundInDiscoveryOrder) {
  Hexsphere* planet = BuildPlanet(2);
  const auto& v = planet->Vectors();
  const auto& idx = planet->Indices();
  // Reference: tiles in first-met order of positions; neighbours from each triangle's corners.
  std::vector<glm::vec3> order;
  // Returns order.size() for an absent position, which the loop below uses to recognise a new one.
  // The exact float comparison relies on a shared corner having identical coordinates wherever it
  // occurs.
  const auto entryOf = [&](const glm::vec3& p) {
    return static_cast<int>(std::find(order.begin(), order.end(), p) - order.begin());
  };
  for (int i : idx)
    if (entryOf(v[static_cast<std::size_t>(i)]) == static_cast<int>(order.size())) order.push_back(v[static_cast<std::size_t>(i)]);
  ASSERT_EQ(order.size(), planet->tiles.size());
  for (std::size_t e = 0; e < order.size(); ++e) {
    std::vector<int> expected;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      bool mine = false;
      for (int k = 0; k < 3; ++k) mine = mine || v[static_cast<std::size_t>(idx[i + k])] == order[e];
      if (!mine) continue;
      for (int k = 0; k < 3; ++k) {
        const int other = entryOf(v[static_cast<std::size_t>(idx[i + k])]);
        // Two triangles around a tile share each neighbour, so it turns up twice; the first
        // meeting is kept and fixes the order.
        if (other != static_cast<int>(e) && std::find(expected.begin(), expected.end(), other) == expected.end())
          expected.push_back(other);
      }
    }
    std::vector<int> actual;
    // Drops the five characters of "Tile_", so Tile_17 gives 17, the tile's index in
    // planet->tiles.
    for (auto& n : At(planet, e)->neighborTiles) actual.push_back(std::stoi(n->Name().substr(5)));
    ASSERT_EQ(actual, expected) << e;
  }
}

TEST_F(HexsphereTest, TileMeshIsAClockwiseFanWithCircularCoordinates) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* hex = FirstTile(planet, true);
  const engine::Mesh& m = MeshOf(hex);
  EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
  // Lies below atan2's minimum of -pi, so the first corner passes. The angles run around the local
  // y axis from +z towards +x and must rise strictly, which also rules out repeated corners.
  float last = -4.0f;
  for (const glm::vec3& p : m.vertices) {
    const float a = std::atan2(p.x, p.z);
    EXPECT_GT(a, last);
    last = a;
    EXPECT_NEAR(p.y, 0.0f, 0.02f);  // close to the tile's plane
  }
  ASSERT_EQ(m.uv.size(), 6u);
  // Entry j is the circle point for k = n-1-j, starting at the top (theta = pi/2).
  EXPECT_NEAR(m.uv[5].x, 0.5f, 1e-6f);
  EXPECT_NEAR(m.uv[5].y, 1.0f, 1e-6f);
  // For j = 4 and n = 6, k is 1 and theta is 90 + 60 = 150 degrees, so x is 0.5 - 0.433, about
  // 0.067.
  EXPECT_NEAR(m.uv[4].x, 0.5f + 0.5f * std::cos(1.5707964f + 1.0471976f), 1e-6f);
  for (const glm::vec3& n : m.normals) EXPECT_GT(n.y, 0.99f);  // front faces point out of the planet
  EXPECT_EQ(hex->tileRenderer.Get(), hex->GetComponent<engine::MeshRenderer>());
  EXPECT_EQ(hex->tileRenderer->SharedMaterial(), planet->GroupMaterials[0]);
}

TEST_F(HexsphereTest, InvertedTilesFaceInwards) {
  Hexsphere* planet = MakePlanet(1);
  planet->Invert = true;
  planet->BuildPlanet();
  for (auto& t : planet->tiles) {
    EXPECT_TRUE(t->IsInverted);
    // The planet stands at the origin, so a tile's position is also its outward direction.
    EXPECT_LT(glm::dot(t->GetTransform().Up(), t->GetTransform().Position()), 0.0f);
  }
}

TEST_F(HexsphereTest, PlanetAwayFromTheOriginBuildsTheSameTilesAndIsPutBack) {
  Hexsphere* home = BuildPlanet(2);
  Hexsphere* away = MakePlanet(2);
  engine::Transform& t = away->GetTransform();
  const glm::vec3 pos{5.0f, -2.0f, 3.5f};
  const glm::quat rot = engine::math::Euler({30.0f, 70.0f, -20.0f});
  t.SetPositionAndRotation(pos, rot);
  away->BuildPlanet();
  EXPECT_EQ(t.Position(), pos);
  EXPECT_EQ(t.Rotation(), glm::normalize(rot));
  ASSERT_EQ(away->tiles.size(), home->tiles.size());
  for (std::size_t i = 0; i < home->tiles.size(); ++i) {
    Tile* a = At(home, i);
    Tile* b = At(away, i);
    // Meshes and local positions must match exactly, so the planet's pose may not leak into local
    // geometry. World positions get a tolerance because they pass through the rotation.
    ASSERT_EQ(MeshOf(a).vertices, MeshOf(b).vertices) << i;
    EXPECT_EQ(a->GetTransform().LocalPosition(), b->GetTransform().LocalPosition());
    const glm::vec3 expected = t.TransformPoint(a->GetTransform().Position());
    EXPECT_LT(glm::length(b->GetTransform().Position() - expected), 1e-5f);
  }
}

TEST_F(HexsphereTest, SingleMeshBuildBakesEveryTileIntoThePlanetMesh) {
  Hexsphere* planet = MakePlanet(1);
  planet->GenerateAsSingleMesh = true;
  planet->GetTransform().SetPosition({3, 0, 0});
  const std::size_t objectsBefore = scene.ObjectCount();
  planet->BuildPlanet();
  EXPECT_TRUE(planet->tiles.empty());
  EXPECT_FALSE(planet->tilesGenerated);
  EXPECT_EQ(planet->TileCount, 0);
  EXPECT_EQ(scene.ObjectCount(), objectsBefore);  // the pivot is gone
  EXPECT_EQ(planet->GetTransform().Position(), glm::vec3(3, 0, 0));
  auto* renderer = planet->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->SharedMaterial(), planet->GroupMaterials[0]);
  const engine::Mesh& m = *planet->GetComponent<engine::MeshFilter>()->GetMesh();
  // Tiles share no vertices in the baked mesh: 60 + 180 = 240 vertices, and 3 * (36 + 120) = 468
  // indices for the fans.
  EXPECT_EQ(m.vertices.size(), 12u * 5 + 30u * 6);
  EXPECT_EQ(m.normals.size(), m.vertices.size());
  EXPECT_EQ(m.triangles.size(), 3u * (12 * 3 + 30 * 4));
  // First tile: fan (0, k, k+1), corners on the tile's plane, normals the unnormalised outward centre.
  EXPECT_EQ(std::vector<int>(m.triangles.begin(), m.triangles.begin() + 9), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
  // The planet stands at x = 3, yet this mean has to equal a normal shorter than 1, so the baked
  // vertices are in planet space, not world space.
  const glm::vec3 centre = (m.vertices[0] + m.vertices[1] + m.vertices[2] + m.vertices[3] + m.vertices[4]) / 5.0f;
  EXPECT_LT(glm::length(m.normals[0] - centre), 1e-5f);
  EXPECT_LT(glm::length(m.normals[0]), 1.0f);
  const glm::vec3 a = m.vertices[0], b = m.vertices[1], c = m.vertices[2];
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), centre), 0.0f);  // clockwise seen from outside
}

TEST_F(HexsphereTest, StartAssignsIdsInTurnAndHandsTilesToTheNavigationManager) {
  engine::SceneObject* navObject = scene.CreateObject("Nav");
  auto* nav = navObject->AddComponent<NavigationManager>();
  Hexsphere* first = MakePlanet(1, 2, "First");
  first->generateOnPlay = true;
  first->navManager = nav;
  Hexsphere* second = MakePlanet(0, 2, "Second");
  // The first frame runs Start on both planets, which takes the ids, fills the static list and
  // builds the planet that has generateOnPlay set.
  scene.Frame(0.01f);
  EXPECT_EQ(second->planetID, first->planetID + 1);
  EXPECT_EQ(Hexsphere::Planet_ID, second->planetID + 1);
  ASSERT_EQ(Hexsphere::planetInstances.size(), 2u);
  EXPECT_EQ(Hexsphere::planetInstances[0].Get(), first);
  EXPECT_EQ(first->TileCount, 42);
  EXPECT_EQ(nav->worldTiles.size(), 42u);
  EXPECT_EQ(second->TileCount, 0);  // not asked to build
}

TEST_F(HexsphereTest, DeleteTilesDestroysTheObjectsAndForgetsTheBuild) {
  Hexsphere* planet = BuildPlanet(1);
  // The handle turns false once its object is destroyed, so it shows that the tile itself is gone
  // and not just removed from the list.
  engine::Ref<Tile> some = planet->tiles[7];
  planet->deleteTiles();
  EXPECT_FALSE(some);
  EXPECT_TRUE(planet->tiles.empty());
  EXPECT_TRUE(planet->Vectors().empty());
  EXPECT_TRUE(planet->Indices().empty());
  EXPECT_EQ(planet->TileCount, 0);
  EXPECT_FALSE(planet->tilesGenerated);
  EXPECT_EQ(planet->GetTransform().ChildCount(), 0);
}

TEST_F(HexsphereTest, SetWorldScaleScalesTheObjectAndRemembersTheFactor) {
  Hexsphere* planet = MakePlanet(0);
  planet->setWorldScale(2.5f);
  EXPECT_EQ(planet->GetTransform().LocalScale(), glm::vec3(2.5f));
  EXPECT_EQ(planet->planetScale, 2.5f);
}

}  // namespace
