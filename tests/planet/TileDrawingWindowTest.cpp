// A planet of tiles drawn with only the side walls that can be seen, and without the back faces
// of tiles (in the view and in the sun's shadow map), looks exactly like the same planet drawn with every wall from both sides: also after
// tiles are raised and sunk while it is on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/render/Display.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/Material.h"
#include "engine/visual/MeshFilter.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "support/TestDisplay.h"

namespace {

struct KeepWalls {
  explicit KeepWalls(bool keep) { Tile::keepHiddenWalls = keep; }
  ~KeepWalls() { Tile::keepHiddenWalls = false; }
};

/// Draws a tile's mesh from both sides and casts its shadow from both sides, as before.
void Bare(Tile& tile) {
  engine::Mesh& mesh = *tile.GetComponent<engine::MeshFilter>()->GetMesh();
  mesh.backFacesHidden = false;
  mesh.castsFromFront = false;
}

/// A detail-3 planet of radius 5 in steps of height, with a sun and a solid body like a level's.
struct TilePlanet {
  engine::Scene scene{"tiles"};
  Hexsphere* planet = nullptr;
  engine::SceneObject* camera = nullptr;

  explicit TilePlanet(bool oldWay) {
    KeepWalls keep(oldWay);
    planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
    planet->detailLevel = 3;
    for (const char* c : {"a", "b", "c"})
      planet->GroupMaterials.push_back(std::make_shared<engine::Material>(c));
    planet->GroupMaterials[0]->SetColor({0.36f, 0.62f, 0.3f, 1});
    planet->GroupMaterials[1]->SetColor({0.8f, 0.7f, 0.5f, 1});
    planet->GroupMaterials[2]->SetColor({0.5f, 0.5f, 0.55f, 1});
    planet->BuildPlanet();
    planet->setWorldScale(5.0f);
    for (std::size_t i = 0; i < planet->tiles.size(); ++i) {
      Tile* t = planet->tiles[i].Get();
      const glm::vec3 d = glm::normalize(t->GetTransform().Position());
      // Hills only: a pit beside a shallower one shows a fin up to the surface either way.
      const int step = std::max(0, static_cast<int>(std::lround(std::sin(d.x * 4.0f) * 2.0f + std::cos(d.z * 3.0f))));
      t->SetGroupID(step % 3);
      if (step != 0) t->SetExtrusionHeight(0.02f * static_cast<float>(step));
    }
    if (oldWay)
      for (const auto& t : planet->tiles) Bare(*t);
    scene.CreateObject("Environment")->AddComponent<engine::Environment>();
    scene.CreateObject("Body")->AddComponent<engine::SolidSphere>()->radius = 4.5f;
    camera = scene.CreateObject("camera");
    camera->AddComponent<engine::Camera>();
  }
  void Look(const glm::vec3& eye, const glm::vec3& at) {
    camera->GetTransform().SetPosition(eye);
    camera->GetTransform().LookAt(at, glm::length(at) > 0.0f ? glm::normalize(at) : glm::vec3(0, 1, 0));
  }
  /// Raises one tile high and sinks one of its neighbours deep, as the program may do in play.
  void Change(bool oldWay) {
    KeepWalls keep(oldWay);
    Tile* high = planet->tiles[40].Get();
    high->SetExtrusionHeight(0.12f);
    high->neighborTiles[0]->SetExtrusionHeight(-0.08f);
    if (oldWay)
      for (const auto& t : planet->tiles) Bare(*t);
  }
};

std::vector<std::uint8_t> Draw(engine::Display& display, TilePlanet& p) {
  p.scene.Frame(1.0f / 60.0f);
  display.RenderFrame(p.scene);
  glm::ivec2 size;
  return display.ReadFrame(size);
}

/// Pixels whose colour differs by more than a rounding step.
int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    n += std::abs(a[i] - b[i]) > 2 || std::abs(a[i + 1] - b[i + 1]) > 2 || std::abs(a[i + 2] - b[i + 2]) > 2;
  return n;
}

}  // namespace

TEST(Window, TilesWithOnlyTheirVisibleSidesLookLikeTilesWithEveryWall) {
  engine::Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  display.drawHudPanels = false;
  Hexsphere::planetInstances.clear();
  TilePlanet lean(false), full(true);
  const auto triangles = [](TilePlanet& p) {
    std::size_t n = 0;
    for (const auto& t : p.planet->tiles) n += t->GetComponent<engine::MeshFilter>()->GetMesh()->triangles.size();
    return n;
  };
  EXPECT_LT(triangles(lean) * 5, triangles(full) * 3) << "many walls stand between equal tiles";

  const glm::vec3 high = full.planet->tiles[40]->GetTransform().Position();
  const std::vector<std::pair<glm::vec3, glm::vec3>> views = {
      {{0, 4, -13}, {0, 0, 0}},                          // the whole planet
      {high * 1.25f + glm::vec3(0.6f, 0, 0), high},      // close, from the side
      {high * 1.6f, high},                               // from above
  };
  for (int changed = 0; changed < 2; ++changed) {
    if (changed) {
      Draw(display, lean);
      lean.Change(false);
      Draw(display, lean);
      // Only the two tiles and their neighbours are written again; the rest stay in place.
      EXPECT_FALSE(display.Renderer().Stats().rebuilt);
      EXPECT_GT(display.Renderer().Stats().rewritten, 1u);
      EXPECT_LE(display.Renderer().Stats().rewritten, 12u);
      full.Change(true);
    }
    for (const auto& [eye, at] : views) {
      SCOPED_TRACE(testing::Message() << (changed ? "after the change, " : "") << "from " << eye.x << "," << eye.y
                                      << "," << eye.z);
      lean.Look(eye, at);
      full.Look(eye, at);
      const std::vector<std::uint8_t> a = Draw(display, lean);
      const std::vector<std::uint8_t> b = Draw(display, full);
      // Both runs draw the same sun, so the frames match but for ties of depth along edges.
      EXPECT_LT(Differing(a, b), static_cast<int>(a.size() / 4 / 500)) << "of " << a.size() / 4 << " pixels";
    }
  }
}

// Tiles are flat, so the renderer lights them once per triangle and only looks up the shadow per
// pixel: the frames match those lit in full at every pixel, close up and far, after a change too.
TEST(Window, TilesLitOncePerTriangleLookLikeTilesLitAtEveryPixel) {
  engine::Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);
  display.drawHudPanels = false;
  Hexsphere::planetInstances.clear();
  TilePlanet p(false);
  engine::SceneRenderer& r = display.Renderer();
  const glm::vec3 high = p.planet->tiles[40]->GetTransform().Position();
  for (int changed = 0; changed < 2; ++changed) {
    if (changed) p.Change(false);
    for (const auto& [eye, at] : {std::pair{glm::vec3(0, 4, -13), glm::vec3(0)}, std::pair{high * 1.25f, high}}) {
      SCOPED_TRACE(testing::Message() << (changed ? "after the change, " : "") << "from " << eye.x << "," << eye.y
                                      << "," << eye.z);
      p.Look(eye, at);
      r.flatShading = true;
      Draw(display, p);
      const std::vector<std::uint8_t> once = Draw(display, p);
      r.flatShading = false;
      Draw(display, p);
      const std::vector<std::uint8_t> full = Draw(display, p);
      int worst = 0;
      for (std::size_t i = 0; i + 3 < once.size(); i += 4)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(once[i + c] - full[i + c]));
      EXPECT_GT(r.Stats().batchedMeshes, 600u);
      EXPECT_LT(Differing(once, full), static_cast<int>(once.size() / 4 / 2000)) << "of " << once.size() / 4 << " pixels";
      EXPECT_LE(worst, 8) << "no pixel far off";
    }
  }
}
