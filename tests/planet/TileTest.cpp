#include "planet/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "PlanetFixture.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/ClockwiseComparer.h"

namespace {

using TileTest = PlanetFixture;

/// Distance of a tile-local point from the planet centre, in world units.
float Radius(Tile* t, const glm::vec3& local) {
  return glm::length(t->GetTransform().TransformPoint(local) - t->parentPlanet->GetTransform().Position());
}

std::vector<int> ExpectedTriangles(int n) {
  std::vector<int> t;
  for (int k = 2; k < n; ++k) t.insert(t.end(), {0, k - 1, k});
  for (int k = 0; k < n; ++k) {
    const int s = n + 4 * k;
    t.insert(t.end(), {s, s + 1, s + 2, s + 1, s + 3, s + 2});
  }
  return t;
}

TEST_F(TileTest, FirstExtrusionBuildsTopAndWallsInTheFixedLayout) {
  for (bool hexagon : {true, false}) {
    Hexsphere* planet = BuildPlanet(1);  // a fresh one: a raised neighbour would hide a wall
    Tile* tile = FirstTile(planet, hexagon);
    const int n = hexagon ? 6 : 5;
    std::vector<glm::vec3> before = MeshOf(tile).vertices;
    const glm::vec3 origin = tile->GetTransform().InverseTransformPoint(tile->center());
    ClockwiseComparer::Sort(before, origin);

    tile->SetExtrusionHeight(0.5f);
    const engine::Mesh& m = MeshOf(tile);
    EXPECT_FLOAT_EQ(tile->ExtrudedHeight, 0.5f);
    ASSERT_EQ(m.vertices.size(), static_cast<std::size_t>(5 * n));
    EXPECT_EQ(m.triangles, ExpectedTriangles(n));
    EXPECT_EQ(m.uv, hexagon ? Tile::generateHexUvs() : Tile::generatePentUvs());
    EXPECT_EQ(m.normals.size(), m.vertices.size());
    for (int k = 0; k < n; ++k) {
      const auto K = static_cast<std::size_t>(k), next = static_cast<std::size_t>((k + 1) % n);
      const std::size_t s = static_cast<std::size_t>(n + 4 * k);
      EXPECT_NEAR(Radius(tile, m.vertices[K]), Radius(tile, before[K]) + 0.5f, 1e-5f);
      EXPECT_EQ(m.vertices[s], before[K]);
      EXPECT_EQ(m.vertices[s + 1], before[next]);
      EXPECT_EQ(m.vertices[s + 2], m.vertices[K]);
      EXPECT_EQ(m.vertices[s + 3], m.vertices[next]);
    }
    const std::vector<glm::vec3> once = m.vertices;
    tile->SetExtrusionHeight(0.5f);  // a zero delta changes nothing beyond float noise
    EXPECT_FLOAT_EQ(tile->ExtrudedHeight, 0.5f);
    for (std::size_t i = 0; i < once.size(); ++i) EXPECT_LT(glm::length(MeshOf(tile).vertices[i] - once[i]), 1e-6f);
  }
}

/// The first of the four slots of `tile`'s side facing `other` (the side whose foot is nearest it).
int SideTowards(Tile* tile, Tile* other) {
  const engine::Mesh& m = *tile->GetComponent<engine::MeshFilter>()->GetMesh();
  const int n = tile->isHexagon ? 6 : 5;
  if (m.vertices.size() != static_cast<std::size_t>(5 * n)) return -1;
  int side = 0;
  float best = 1e30f;
  for (int k = 0; k < n; ++k) {
    const std::size_t s = static_cast<std::size_t>(n + 4 * k);
    const glm::vec3 middle = tile->GetTransform().TransformPoint((m.vertices[s] + m.vertices[s + 1]) * 0.5f);
    const float d = glm::length(other->GetTransform().Position() - middle);
    if (d < best) {
      best = d;
      side = k;
    }
  }
  return n + 4 * side;
}

/// Whether `tile`'s mesh draws its side wall facing `other`.
bool ShowsWallTowards(Tile* tile, Tile* other) {
  const int s = SideTowards(tile, other);
  const engine::Mesh& m = *tile->GetComponent<engine::MeshFilter>()->GetMesh();
  for (std::size_t i = 0; s >= 0 && i + 2 < m.triangles.size(); i += 3)
    if (m.triangles[i] == s && m.triangles[i + 1] == s + 1 && m.triangles[i + 2] == s + 2) return true;
  return false;
}

TEST_F(TileTest, SideWallsAreBuiltOnlyWhereTheNeighbourLeavesThemInSight) {
  struct Case {
    float tile, neighbour;  // heights; 0 for the neighbour means never raised
    bool tileWall, neighbourWall;
  };
  const Case cases[] = {
      {0.5f, 0.5f, false, false},   // equal columns: the walls stand inside each other
      {0.5f, 0.2f, true, false},    // the higher one shows its side
      {0.5f, 0.0f, true, false},    // next to flat ground
      {-0.3f, 0.0f, true, false},   // a pit's side below flat ground
      {-0.3f, -0.3f, false, false}, // two pits of one depth are one hollow
      {-0.3f, -0.5f, false, true},  // the deeper pit shows its side
      {0.3f, -0.3f, true, true},    // a column beside a pit: both halves of the step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile << " beside " << c.neighbour);
    Hexsphere* planet = BuildPlanet(1);
    Tile* tile = FirstTile(planet, true);
    Tile* neighbour = tile->neighborTiles.at(0).Get();
    tile->SetExtrusionHeight(c.tile);
    if (c.neighbour != 0.0f) neighbour->SetExtrusionHeight(c.neighbour);
    EXPECT_EQ(ShowsWallTowards(tile, neighbour), c.tileWall);
    EXPECT_EQ(ShowsWallTowards(neighbour, tile), c.neighbourWall);
    // Its other sides face unraised ground.
    int walls = 0;
    for (const auto& other : tile->neighborTiles) walls += ShowsWallTowards(tile, other.Get()) ? 1 : 0;
    EXPECT_EQ(walls, 5 + (c.tileWall ? 1 : 0));
  }
}

TEST_F(TileTest, ChangingAHeightLaterRebuildsTheWallsOnBothSides) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* tile = FirstTile(planet, true);
  std::vector<Tile*> around;
  for (const auto& n : tile->neighborTiles) around.push_back(n.Get());
  for (Tile* t : around) t->SetExtrusionHeight(0.5f);
  tile->SetExtrusionHeight(0.5f);
  for (Tile* t : around) EXPECT_FALSE(ShowsWallTowards(tile, t));

  Tile* far = nullptr;  // a neighbour's side away from the tile stays as it was
  for (const auto& n : around[0]->neighborTiles)
    if (n.Get() != tile && std::find(around.begin(), around.end(), n.Get()) == around.end()) far = n.Get();
  ASSERT_NE(far, nullptr);
  const bool farWall = ShowsWallTowards(around[0], far);

  tile->SetExtrusionHeight(0.8f);  // raised: its sides come out, its neighbours' stay hidden
  const engine::Mesh& mesh = MeshOf(tile);
  for (Tile* t : around) {
    EXPECT_TRUE(ShowsWallTowards(tile, t));
    EXPECT_FALSE(ShowsWallTowards(t, tile));
  }
  for (std::size_t i = 0; i < mesh.normals.size(); ++i) EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-4f) << i;

  tile->SetExtrusionHeight(0.2f);  // lowered below them: now theirs show, its own are inside them
  for (Tile* t : around) {
    EXPECT_FALSE(ShowsWallTowards(tile, t));
    EXPECT_TRUE(ShowsWallTowards(t, tile));
    const engine::Mesh& m = MeshOf(t);
    const int s = SideTowards(t, tile);  // the side that came out has its normals again
    for (int i = s; i < s + 4; ++i) EXPECT_NEAR(glm::length(m.normals[static_cast<std::size_t>(i)]), 1.0f, 1e-4f);
  }
  EXPECT_EQ(ShowsWallTowards(around[0], far), farWall);
}

TEST_F(TileTest, CoordinateTablesMapEachSideToOneNthOfTheWidth) {
  const auto& hex = Tile::generateHexUvs();
  const auto& pent = Tile::generatePentUvs();
  ASSERT_EQ(hex.size(), 30u);
  ASSERT_EQ(pent.size(), 25u);
  EXPECT_EQ(hex[0], glm::vec2(0.293f, 0.798f));
  EXPECT_EQ(pent[4], glm::vec2(0.32f, 0.758f));
  // Side 1 of a hexagon: ((6-1)/6, 0), ((6-2)/6, 0), (5/6, 0.6), (4/6, 0.6).
  EXPECT_EQ(hex[10], glm::vec2(5.0f / 6.0f, 0.0f));
  EXPECT_EQ(hex[11], glm::vec2(4.0f / 6.0f, 0.0f));
  EXPECT_EQ(hex[12], glm::vec2(5.0f / 6.0f, 0.6f));
  EXPECT_EQ(hex[13], glm::vec2(4.0f / 6.0f, 0.6f));
  EXPECT_EQ(pent[5], glm::vec2(1.0f, 0.0f));
  EXPECT_EQ(pent[24], glm::vec2(0.0f, 0.6f));
}

TEST_F(TileTest, LaterExtrusionsMoveOnlyTheTopAndTheUpperWallEdge) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* tile = FirstTile(planet, true);
  tile->SetExtrusionHeight(0.5f);
  const engine::Mesh& m = MeshOf(tile);
  const std::vector<glm::vec3> first = m.vertices;
  const std::vector<int> triangles = m.triangles;
  tile->SetExtrusionHeight(1.0f);
  EXPECT_FLOAT_EQ(tile->ExtrudedHeight, 1.0f);
  ASSERT_EQ(m.vertices.size(), 30u);
  EXPECT_EQ(m.triangles, triangles);
  for (std::size_t i = 0; i < 30; ++i) {
    const bool raised = i < 6 || (i - 6) % 4 >= 2;
    if (raised) {
      EXPECT_NEAR(Radius(tile, m.vertices[i]), Radius(tile, first[i]) + 0.5f, 1e-5f) << i;
    } else {
      EXPECT_EQ(m.vertices[i], first[i]) << i;
    }
  }
  tile->SetExtrusionHeight(0.25f);  // lowering uses the same path
  EXPECT_NEAR(Radius(tile, m.vertices[0]), Radius(tile, first[0]) - 0.25f, 1e-5f);
  EXPECT_NEAR(m.bounds.center.y, 0.5f * (m.vertices[0].y + m.vertices[6].y), 0.05f);
}

TEST_F(TileTest, FaceCenterFollowsHeightTimesPlanetScaleAndInversion) {
  Hexsphere* planet = MakePlanet(1);
  planet->setWorldScale(2.0f);
  planet->BuildPlanet();
  Tile* tile = FirstTile(planet, true);
  const glm::vec3 pos = tile->GetTransform().Position();
  const glm::vec3 up = tile->GetTransform().Up();
  // A scaled planet's tiles sit on its scaled surface.
  for (const glm::vec3& v : MeshOf(tile).vertices) {
    EXPECT_GT(Radius(tile, v), 1.8f);
    EXPECT_LT(Radius(tile, v), 2.0f);
  }
  std::vector<glm::vec3> before = MeshOf(tile).vertices;
  ClockwiseComparer::Sort(before, tile->GetTransform().InverseTransformPoint(tile->center()));
  tile->Extrude(0.5f);
  EXPECT_LT(glm::length(tile->FaceCenter() - (pos + up)), 1e-5f);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_NEAR(Radius(tile, MeshOf(tile).vertices[i]), Radius(tile, before[i]) + 1.0f, 1e-5f);

  Hexsphere* inverted = MakePlanet(1);
  inverted->Invert = true;
  inverted->BuildPlanet();
  Tile* in = FirstTile(inverted, true);
  in->SetExtrusionHeight(0.25f);
  const glm::vec3 expected = in->GetTransform().Position() - in->GetTransform().Up() * 0.25f;
  EXPECT_LT(glm::length(in->FaceCenter() - expected), 1e-6f);
}

TEST_F(TileTest, GroupMaterialsColourAndHighlight) {
  Hexsphere* planet = BuildPlanet(0, 3);
  planet->GroupMaterials[2]->SetColor({0.1f, 0.5f, 0.9f, 1.0f});
  Tile* tile = At(planet, 0);
  tile->SetGroupID(2);
  EXPECT_EQ(tile->tileRenderer->SharedMaterial(), planet->GroupMaterials[2]);
  tile->SetGroupID(7);  // no such material: number only
  EXPECT_EQ(tile->GroupID, 7);
  EXPECT_EQ(tile->tileRenderer->SharedMaterial(), planet->GroupMaterials[2]);
  tile->SetGroupID(-1);
  EXPECT_EQ(tile->tileRenderer->SharedMaterial(), planet->GroupMaterials[2]);

  tile->SetColor(engine::Color::Red());
  auto coloured = tile->tileRenderer->SharedMaterial();
  EXPECT_NE(coloured, planet->GroupMaterials[2]);
  EXPECT_EQ(coloured->GetColor(), engine::Color::Red());
  EXPECT_EQ(coloured->Name(), "m2");
  EXPECT_EQ(planet->GroupMaterials[2]->GetColor(), engine::Color(0.1f, 0.5f, 0.9f, 1.0f));

  tile->SetHighlight(true);  // from the tile's own material, not the coloured copy; not clamped
  const engine::Color lit = tile->tileRenderer->SharedMaterial()->GetColor();
  EXPECT_FLOAT_EQ(lit.r, 0.3f);
  EXPECT_FLOAT_EQ(lit.g, 0.7f);
  EXPECT_FLOAT_EQ(lit.b, 1.1f);
  EXPECT_FLOAT_EQ(lit.a, 1.5f);
  tile->SetHighlight(false);
  EXPECT_EQ(tile->tileRenderer->SharedMaterial(), planet->GroupMaterials[2]);

  auto own = std::make_shared<engine::Material>("own");
  tile->SetMaterial(own);
  tile->SetHighlight(true);
  tile->SetHighlight(false);
  EXPECT_EQ(tile->tileRenderer->SharedMaterial(), own);
}

TEST_F(TileTest, PlacedObjectsStandOnTheFaceAndAreDeleted) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* tile = FirstTile(planet, true);
  tile->DeleteLastPlacedObject();  // nothing to delete
  tile->SetExtrusionHeight(0.2f);
  engine::SceneObject* a = scene.CreateObject("a");
  engine::SceneObject* b = scene.CreateObject("b");
  tile->placeObject(a);
  tile->placeObject(b);
  EXPECT_LT(glm::length(a->GetTransform().Position() - tile->FaceCenter()), 1e-5f);
  EXPECT_GT(glm::dot(a->GetTransform().Up(), tile->GetTransform().Up()), 0.99999f);
  EXPECT_EQ(a->Parent(), &tile->Object());
  ASSERT_EQ(tile->PlacedObjects.size(), 2u);
  engine::Ref<engine::SceneObject> ra = a, rb = b;
  tile->DeleteLastPlacedObject();
  EXPECT_FALSE(rb);
  EXPECT_TRUE(ra);
  engine::SceneObject* c = scene.CreateObject("c");
  tile->placeObject(c);
  scene.DestroyImmediate(c);  // already gone: skipped
  tile->DeletePlacedObjects();
  EXPECT_FALSE(ra);
  EXPECT_TRUE(tile->PlacedObjects.empty());
}

TEST_F(TileTest, RestoreMeshRebuildsOnlyAMissingMesh) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* tile = FirstTile(planet, false);
  tile->SetExtrusionHeight(0.1f);
  tile->SaveMeshData();
  auto* filter = tile->GetComponent<engine::MeshFilter>();
  const auto original = filter->GetMesh();
  tile->RestoreMesh();
  EXPECT_EQ(filter->GetMesh(), original);  // still has a mesh
  filter->SetMesh(nullptr);
  tile->RestoreMesh();
  ASSERT_NE(filter->GetMesh(), nullptr);
  const engine::Mesh& m = *filter->GetMesh();
  EXPECT_EQ(m.vertices, original->vertices);
  EXPECT_EQ(m.triangles, original->triangles);
  EXPECT_EQ(m.uv, original->uv);
  EXPECT_EQ(m.normals.size(), m.vertices.size());
  EXPECT_EQ(m.bounds.center, original->bounds.center);
}

TEST_F(TileTest, CentreIsTheMiddleOfTheRendererBounds) {
  Hexsphere* planet = BuildPlanet(1);
  Tile* tile = FirstTile(planet, true);
  const engine::Bounds b = tile->tileRenderer->WorldBounds();
  EXPECT_EQ(tile->center(), b.center);
  EXPECT_EQ(tile->centerRenderer(), b.center);
}

TEST_F(TileTest, PressingATileRaisesTheClickEvent) {
  Hexsphere* planet = BuildPlanet(0);
  std::vector<Tile*> clicked;
  engine::Callback<Tile*> cb([&](Tile* t) { clicked.push_back(t); });
  Tile::OnTileClickedAction.Subscribe(cb);
  scene.SendPointerPress(At(planet, 3)->Object());
  Tile::OnTileClickedAction.Unsubscribe(cb);
  EXPECT_EQ(clicked, (std::vector<Tile*>{At(planet, 3)}));
}

}  // namespace

// Each triangle of a raised tile is flat (one normal at its corners), the top's normal points out
// of the planet and each side's out of the column; and a tile casts a shadow exactly while it has
// a wall to cast it with, or is sunk.
TEST_F(TileTest, RaisedTilesHaveFlatFacesAndCastShadowsOnlyWithAWallOrAsAPit) {
  Hexsphere* planet = BuildPlanet(2);
  Tile* tile = FirstTile(planet, true);
  const auto castsShadows = [](Tile* t) { return t->GetComponent<engine::MeshFilter>()->GetMesh()->castsShadows; };
  std::vector<Tile*> ring;
  for (const auto& n : tile->neighborTiles) ring.push_back(n.Get());
  for (Tile* t : ring) t->SetExtrusionHeight(0.4f);
  tile->SetExtrusionHeight(0.4f);
  EXPECT_FALSE(castsShadows(tile)) << "level with all its neighbours: only its top shows";
  for (Tile* t : ring) EXPECT_TRUE(castsShadows(t)) << "their outer sides face unraised ground";

  ring[0]->SetExtrusionHeight(0.1f);  // a neighbour drops: the tile's side towards it comes out
  EXPECT_TRUE(castsShadows(tile));
  ring[0]->SetExtrusionHeight(0.6f);  // and rises above it again
  EXPECT_FALSE(castsShadows(tile));
  tile->SetExtrusionHeight(-0.2f);  // a pit casts from its rim
  EXPECT_TRUE(castsShadows(tile));
  tile->SetExtrusionHeight(0.9f);
  EXPECT_TRUE(castsShadows(tile));

  const engine::Mesh& m = MeshOf(tile);
  const glm::vec3 out = tile->GetTransform().InverseTransformPoint(tile->center()) -
                        tile->GetTransform().InverseTransformPoint(planet->GetTransform().Position());
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const auto a = static_cast<std::size_t>(m.triangles[i]), b = static_cast<std::size_t>(m.triangles[i + 1]),
               c = static_cast<std::size_t>(m.triangles[i + 2]);
    SCOPED_TRACE(i / 3);
    EXPECT_EQ(m.normals[a], m.normals[b]);
    EXPECT_EQ(m.normals[a], m.normals[c]);
    EXPECT_NEAR(glm::length(m.normals[a]), 1.0f, 1e-5f);
    const glm::vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    EXPECT_GT(glm::dot(glm::normalize(face), m.normals[a]), 0.999f) << "the normal is the face's";
  }
  EXPECT_GT(glm::dot(m.normals[0], glm::normalize(out)), 0.99f) << "the top faces out of the planet";
}

namespace {

// A tile's normals and texture coordinates are made when they are first read through its filter.
// Read after every height change or once after all of them, they are the same, for a flat tile,
// a raised one, one raised again, one sunk below the ground and a neighbour whose walls changed.
TEST_F(TileTest, DrawingDataReadOnceAtTheEndEqualsDataReadAfterEveryHeightChange) {
  Hexsphere* eager = BuildPlanet(2);
  Hexsphere* lazy = BuildPlanet(2);
  const auto meshOf = [](Hexsphere* planet, std::size_t i) -> const engine::Mesh& {
    return *At(planet, i)->GetComponent<engine::MeshFilter>()->GetMesh();
  };
  const auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    for (std::size_t i = 0; i < eager->tiles.size(); ++i) {
      SCOPED_TRACE(i);
      const engine::Mesh& a = meshOf(eager, i);
      const engine::Mesh& b = meshOf(lazy, i);
      ASSERT_EQ(b.normals.size(), b.vertices.size());
      ASSERT_EQ(b.uv.size(), b.vertices.size());
      EXPECT_EQ(a.vertices, b.vertices);
      EXPECT_EQ(a.triangles, b.triangles);
      EXPECT_EQ(a.normals, b.normals);
      EXPECT_EQ(a.uv, b.uv);
    }
  };
  const std::size_t raised = 3;
  const std::size_t neighbour = static_cast<std::size_t>(
      std::find_if(eager->tiles.begin(), eager->tiles.end(),
                   [&](const auto& t) { return t.Get() == At(eager, raised)->neighborTiles.front().Get(); }) -
      eager->tiles.begin());
  ASSERT_LT(neighbour, eager->tiles.size());
  const std::vector<std::pair<std::size_t, float>> changes = {
      {raised, 0.3f}, {neighbour, 0.1f}, {raised, 0.2f}, {neighbour, -0.5f}, {7, -0.2f}};
  for (const auto& [tile, delta] : changes) {
    At(eager, tile)->Extrude(delta);
    for (std::size_t i = 0; i < eager->tiles.size(); ++i) meshOf(eager, i);  // made at once
    At(lazy, tile)->Extrude(delta);
  }
  // Now the lazy planet's data is read for the first time since its first change.
  compare("after all the changes");
  // A flat tile, never read before: its top faces out and holds the circle's coordinates.
  Hexsphere* fresh = BuildPlanet(2);
  const engine::Mesh& flat = MeshOf(At(fresh, 0));
  ASSERT_EQ(flat.normals.size(), flat.vertices.size());
  for (const glm::vec3& n : flat.normals) EXPECT_GT(n.y, 0.99f);
  EXPECT_EQ(flat.uv, Tile::generateFlatUvs(flat.vertices.size()));
}

}  // namespace
