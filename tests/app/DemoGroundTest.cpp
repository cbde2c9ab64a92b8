// The demo level's ground as a player meets it: what stands on a tile stays on its top face while
// the tile opens, closed tiles hold the character back, and held keys never sink it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "combat/Enemy.h"
#include "engine/controls/Joystick.h"
#include "engine/input/DeviceInput.h"
#include "engine/log/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/visual/MeshFilter.h"
#include "core/Constants.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"
#include "player/UnitFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds the whole demo level anew for each test, with settings kept in memory and the log
// captured, so that tests can move units, open tiles and then ask whether anything was logged as
// an error.
class DemoGround : public ::testing::Test {
 protected:
  void SetUp() override {
    // This list is static and outlives a scene, so planets of an earlier test have to be dropped
    // before the level is built.
    Hexsphere::planetInstances.clear();
    engine::SetPrefs(store.get());
    // Attached before the level is built, so that messages from loading are captured as well.
    engine::Log::AddSink(log);
    scene = std::make_unique<engine::Scene>("demo");
    const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
    BuildLevel(*scene, level);
    scene->Frame(kFrame);
    planet = scene->FindFirst<Hexsphere>();
    hero = scene->FindFirst<Player>();
    ASSERT_NE(planet, nullptr);
    ASSERT_NE(hero, nullptr);
  }
  void TearDown() override {
    // The scene goes first, while the log and the settings that its objects may use during
    // destruction are still in place.
    scene.reset();
    engine::Log::ClearSinks();
    engine::SetPrefs(nullptr);
  }

  Tile& TileNo(int index) { return *planet->tiles[static_cast<std::size_t>(index)]; }
  glm::vec3 Centre() const { return planet->GetTransform().Position(); }
  // Measured from the planet's centre, so the number includes the planet's radius and means
  // something only when compared with another height.
  float Height(const glm::vec3& p) const { return glm::distance(p, Centre()); }
  /// A unit's feet: its origin stands one unit above them.
  glm::vec3 Feet(const engine::Transform& unit) const { return unit.Position() - glm::normalize(unit.Position() - Centre()); }
  /// The tile under a point, by direction from the centre.
  Tile& Under(const glm::vec3& p) {
    const glm::vec3 d = glm::normalize(p - Centre());
    Tile* best = nullptr;
    // The dot product of two unit vectors is never below -1, so starting at -2 makes sure that the
    // first tile is taken.
    float bestDot = -2.0f;
    for (const auto& ref : planet->tiles) {
      const float dot = glm::dot(d, glm::normalize(ref->GetTransform().Position() - Centre()));
      if (dot > bestDot) bestDot = dot, best = ref.Get();
    }
    return *best;
  }
  // A tile without a HiddenTile component counts as open.
  static bool Closed(const Tile& tile) {
    const auto* hidden = tile.GetComponent<HiddenTile>();
    return hidden && !hidden->Visibility();
  }
  /// Whether p lies over the tile's top polygon (seen from the planet's centre).
  bool Over(const Tile& tile, const glm::vec3& p) const {
    // Relies on the first 6 or 5 vertices of the mesh being the corners of the top face, in order
    // round its rim.
    const auto& v = tile.GetComponent<engine::MeshFilter>()->GetMesh()->vertices;
    const int n = tile.isHexagon ? 6 : 5;
    const engine::Transform& t = tile.GetTransform();
    // Each edge and the planet's centre span a plane, and p is over the polygon when it lies on
    // the same side of all of them. Either side will do, so the winding of the corners does not
    // matter. A point on the far side of the planet would pass as well, which is why the caller
    // asks only about the nearest tile and its neighbours.
    int positive = 0, negative = 0;
    for (int i = 0; i < n; ++i) {
      const glm::vec3 a = t.TransformPoint(v[static_cast<std::size_t>(i)]) - Centre();
      const glm::vec3 b = t.TransformPoint(v[static_cast<std::size_t>((i + 1) % n)]) - Centre();
      (glm::dot(glm::cross(a, b), p - Centre()) > 0.0f ? positive : negative)++;
    }
    return positive == 0 || negative == 0;
  }
  /// The closed tile p stands over, if any.
  const Tile* ClosedUnder(const glm::vec3& p) {
    // The tile with the nearest centre is not always the one whose polygon holds p, because tiles
    // differ in shape and size. Close to an edge the right one may be a neighbour, so those are
    // tried too.
    Tile& near = Under(p);
    if (Closed(near) && Over(near, p)) return &near;
    for (const auto& n : near.neighborTiles)
      if (Closed(*n) && Over(*n, p)) return n.Get();
    return nullptr;
  }
  /// The log's lines of `level` ("[error]", "[warning]").
  std::vector<std::string> Lines(const std::string& level) const {
    std::vector<std::string> found;
    for (const std::string& line : log->Lines())
      if (line.rfind(level, 0) == 0) found.push_back(line);
    return found;
  }
  std::vector<std::string> Errors() const { return Lines("[error]"); }

  unitfixture::GameAssets assets;
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  std::shared_ptr<engine::MemoryLogSink> log = std::make_shared<engine::MemoryLogSink>();
  // Declared after the store and the log, so it is destroyed before them even if TearDown did not
  // reset it.
  std::unique_ptr<engine::Scene> scene;
  Hexsphere* planet = nullptr;
  Player* hero = nullptr;
};

/// An object by name, active or not.
engine::SceneObject& Named(engine::Scene& scene, const std::string& name) {
  for (engine::SceneObject* object : scene.AllObjects())
    if (object->Name() == name) return *object;
  // Throwing with the name makes a test fail clearly when the level no longer has the object,
  // instead of going on with a null reference.
  throw std::runtime_error("no object " + name);
}

Enemy& EnemyNamed(engine::Scene& scene, const std::string& name) {
  auto* enemy = Named(scene, name).GetComponent<Enemy>();
  if (!enemy) throw std::runtime_error(name + " is no enemy");
  return *enemy;
}

TEST_F(DemoGround, WhatStandsOnAnOpeningTileStaysOnItsTopFaceAndKeepsItsSize) {
  // The guards, the trader and the scientist all wait on tiles that start closed.
  struct Case {
    int tile;
    std::string name;
    bool unit;
  };
  const Case cases[] = {{10, "Guard North", true}, {9, "Guard South", true}, {1, "Trader", false},
                        {126, "Scientist", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tile& tile = TileNo(c.tile);
    auto* hidden = tile.GetComponent<HiddenTile>();
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(tile.Object().ActiveInHierarchy());
    engine::Transform& thing = c.unit ? EnemyNamed(*scene, c.name).GetTransform() : Named(*scene, c.name).GetTransform();
    const float width = c.unit ? thing.Object().GetComponent<engine::CapsuleCollider>()->Radius() : 0.0f;
    // The scale in the world, not the local one: a thing attached to a tile that was being scaled
    // would change here although its own scale stayed the same.
    const glm::vec3 size = thing.LossyScale();
    const float face = Height(tile.FaceCenter());
    // Zero means standing exactly on the top face. Units are measured from their feet, one unit
    // below the origin, while the trader and the scientist are measured from the origin itself.
    const auto offset = [&] { return Height(c.unit ? Feet(thing) : thing.Position()) - face; };

    hidden->SetVisibility(true);
    // Keeps the deepest point of the whole opening, since a thing could sink for a few frames and
    // be back in place by the last one.
    float lowest = std::numeric_limits<float>::max();
    // 45 frames are 0.75 s. The size is checked in every frame, because a wrong scale during the
    // tween would be gone again at its end.
    for (int i = 0; i < 45; ++i) {  // the 0.4 s pop-in and a little after
      scene->Frame(kFrame);
      lowest = std::min(lowest, offset());
      EXPECT_NEAR(glm::distance(thing.LossyScale(), size), 0.0f, 1e-4f) << "frame " << i;
    }
    EXPECT_GT(lowest, -0.05f) << "went below the top face during the opening";
    EXPECT_NEAR(offset(), 0.0f, 0.05f);
    EXPECT_EQ(tile.GetTransform().LocalScale(), glm::vec3(1.0f)) << "the tile's own scale is never tweened";
    if (c.unit) {
      EXPECT_FLOAT_EQ(thing.Object().GetComponent<engine::CapsuleCollider>()->Radius(), width);
      const engine::SceneObject* post = EnemyNamed(*scene, c.name).spawnPoint.Get();
      ASSERT_NE(post, nullptr) << "guards its tile from now on";
      EXPECT_TRUE(post == &tile.Object() || post->Parent() == &tile.Object()) << "the tile or a post on it";
    }
  }
  // Still there a while later, standing rather than falling in.
  for (int i = 0; i < 180; ++i) scene->Frame(kFrame);
  for (const char* name : {"Guard North", "Guard South"}) {
    const Enemy& guard = EnemyNamed(*scene, name);
    const engine::Transform& post = guard.spawnPoint->GetTransform();
    // The spawn point may be the tile or a post below it in the hierarchy; searching upwards finds
    // the tile in either case.
    const Tile& home = *guard.spawnPoint->GetComponentInParent<Tile>();
    // Height alone would miss a guard that slid along the surface, so the next check also limits
    // its distance from the post to half a unit.
    EXPECT_NEAR(Height(Feet(guard.GetTransform())), Height(home.FaceCenter()), 0.05f) << name;
    EXPECT_LT(glm::distance(Feet(guard.GetTransform()), post.Position()), 0.5f) << name;
  }
  // A guard whose tile opened late watches it: the character stepping onto the tile is chased.
  Enemy& north = EnemyNamed(*scene, "Guard North");
  // The origin goes one unit above the face, which puts the character's feet right on it.
  hero->GetTransform().SetPosition(TileNo(10).FaceCenter() + glm::normalize(TileNo(10).FaceCenter() - Centre()));
  for (int i = 0; i < 10; ++i) scene->Frame(kFrame);
  EXPECT_EQ(north.target.Get(), &hero->Object());
  for (const std::string& line : Lines("[warning]"))
    EXPECT_EQ(line.find("never reached"), std::string::npos) << "every placement of the demo can be reached";
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(DemoGround, AClosedTileOpeningUnderTheStillCharacterLeavesItOnTheTileAndItsGuardSeesIt) {
  // The character stands asleep on the cover of the guard's closed tile.
  Tile& guarded = TileNo(10);
  ASSERT_TRUE(Closed(guarded));
  const glm::vec3 up = glm::normalize(guarded.FaceCenter() - Centre());
  // Half a unit for the cover on the closed tile and one more from the feet to the origin, so the
  // character starts out standing on the cover.
  hero->GetTransform().SetPosition(guarded.FaceCenter() + 0.5f * up + up);
  for (int i = 0; i < 240; ++i) scene->Frame(kFrame);
  // The body must really be asleep, because the point of the test is that the opening wakes it: a
  // sleeping body is not moved by the physics, and would hang in the air where the cover had been.
  ASSERT_TRUE(hero->rb->IsSleeping());
  Enemy& north = EnemyNamed(*scene, "Guard North");
  // Rules out that the guard had noticed the character before its tile opened, which would make
  // the later check worthless.
  ASSERT_NE(north.target.Get(), &hero->Object());

  guarded.GetComponent<HiddenTile>()->SetVisibility(true);
  bool seen = false;
  for (int i = 0; i < 120; ++i) {
    scene->Frame(kFrame);
    // Once true it stays true, so the guard needs to have targeted the character in just one of
    // the 120 frames and may lose it again.
    seen = seen || north.target.Get() == &hero->Object();
  }
  EXPECT_TRUE(seen);
  // Down from the cover onto the tile's face, neither left floating nor sunk into it.
  EXPECT_NEAR(Height(Feet(hero->GetTransform())), Height(guarded.FaceCenter()), 0.05f);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(DemoGround, AClosedTileIsCoveredUntilItOpens) {
  Tile& tile = TileNo(16);
  auto* hidden = tile.GetComponent<HiddenTile>();
  ASSERT_NE(hidden, nullptr);
  engine::SceneObject* cover = hidden->Cover();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->ActiveInHierarchy());
  // Being active does not prove that something is drawn, so the cover's renderer is also looked up
  // among the scene's active ones.
  const auto drawn = scene->FindAll<engine::MeshRenderer>();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), cover->GetComponent<engine::MeshRenderer>()), drawn.end())
      << "the cover is among what is drawn";
  EXPECT_GT(Height(cover->GetComponent<engine::MeshRenderer>()->WorldBounds().center), Height(tile.FaceCenter()))
      << "the cover stands above the ground around it";
  hidden->SetVisibility(true);
  EXPECT_FALSE(cover->ActiveInHierarchy());
  // Read before any frame has passed, so the pop-in is still at its start. The 30 frames that
  // follow are half a second, longer than the 0.4 s it takes, and it must end at exactly 1.
  EXPECT_EQ(tile.GetComponent<engine::MeshRenderer>()->DrawScale(), 0.0f) << "the tile itself pops in";
  for (int i = 0; i < 30; ++i) scene->Frame(kFrame);
  EXPECT_EQ(tile.GetComponent<engine::MeshRenderer>()->DrawScale(), 1.0f);
}

// Keys held from the start, fed to the joysticks each frame the way the display feeds them.
struct Held {
  const char* name;
  std::vector<engine::DeviceInput::Key> keys;
};

class DemoHeldKey : public DemoGround, public ::testing::WithParamInterface<Held> {};

// Plays one minute of game time, 3600 frames, with the keys held down, and checks the feet after
// each frame, so that even a brief slip into a tile or the ground is caught along with the moment
// it happened.
TEST_P(DemoHeldKey, NeverTakesTheCharacterIntoAClosedTileOrBelowTheSurface) {
  engine::DeviceInput axes;
  for (auto key : GetParam().keys) axes.SetKey(key, true);
  engine::Callback<> feed([&] {
    const glm::vec2 a = axes.Axes();
    for (engine::Joystick* j : scene->FindAll<engine::Joystick>()) j->SetAxes(a.x, a.y);
  });
  // Subscribed to the input phase, so the axes are set afresh within each frame, for every
  // joystick in the scene.
  scene->OnInputPhase().Subscribe(feed);
  const glm::vec3 start = hero->GetTransform().Position();
  float farthest = 0.0f;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    scene->Frame(kFrame);
    if (hero->isDead) continue;  // parked above the spawn tile until it revives
    const glm::vec3 feet = Feet(hero->GetTransform());
    Tile& under = Under(feet);
    const Tile* closed = ClosedUnder(feet);
    // The message is built only when the check fails, and then closed is not null, so taking its
    // name there is valid.
    ASSERT_EQ(closed, nullptr) << "walked into closed " << closed->Name() << " after " << frame * kFrame << " s";
    // The lowest face among the tile and its neighbours is the limit. At the edge of a lower tile
    // the nearest centre may still belong to the higher one, and the feet would then seem to have
    // sunk although they stand correctly.
    float ground = Height(under.FaceCenter());
    for (const auto& n : under.neighborTiles) ground = std::min(ground, Height(n->FaceCenter()));
    ASSERT_GT(Height(feet), ground - 0.05f) << "sank below " << under.Name() << " after " << frame * kFrame << " s";
    farthest = std::max(farthest, glm::distance(feet, start));
  }
  scene->OnInputPhase().Unsubscribe(feed);
  EXPECT_GT(farthest, 0.5f) << "the key moved the character";
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

using K = engine::DeviceInput::Key;
// Each direction alone and two diagonals; the last argument names each case after its keys, so a
// failure shows which ones were held.
INSTANTIATE_TEST_SUITE_P(Keys, DemoHeldKey,
                         ::testing::Values(Held{"W", {K::Up}}, Held{"S", {K::Down}}, Held{"A", {K::Left}},
                                           Held{"D", {K::Right}}, Held{"WD", {K::Up, K::Right}},
                                           Held{"SA", {K::Down, K::Left}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(DemoGround, EverythingPlacedOnATileStandsUpright) {
  // The tiles are gathered in a list before the first is opened, so the search through the scene's
  // objects is over by the time opening starts to change them.
  for (HiddenTile* tile : [&] {
         std::vector<HiddenTile*> all;
         for (engine::SceneObject* o : scene->AllObjects())
           if (auto* h = o->GetComponent<HiddenTile>()) all.push_back(h);
         return all;
       }())
    tile->SetVisibility(true);
  // One second, enough for the pop-ins to end and for units to settle before their angles are
  // read.
  for (int i = 0; i < 60; ++i) scene->Frame(kFrame);
  int checked = 0;
  for (engine::SceneObject* o : scene->AllObjects()) {
    const bool placed = o->GetComponent<ResourceController>() || o->GetComponent<ANpc>() ||
                        o->GetComponent<Enemy>() || o->CompareTag(Constants::Tags::CRAFT_STATION);
    if (!placed || !o->ActiveInHierarchy()) continue;
    ++checked;
    const engine::Transform& t = o->GetTransform();
    // On a sphere upright means pointing away from the centre, so each object has its own
    // vertical.
    const glm::vec3 radial = glm::normalize(t.Position() - Centre());
    // The dot product of two unit vectors is the cosine of the angle between them. The cosine of 3
    // degrees is about 0.9986, and a larger value means a smaller lean.
    EXPECT_GT(glm::dot(t.Up(), radial), std::cos(glm::radians(3.0f))) << o->Name() << " leans";
    // Its parts stand the way it stands.
    for (engine::MeshRenderer* part : o->GetComponentsInChildren<engine::MeshRenderer>()) {
      // Only parts with these two names are held to the vertical; others may point any way.
      if (part->Object().Name() != "Trunk" && part->Object().Name() != "Stem") continue;
      EXPECT_GT(glm::dot(part->GetTransform().Up(), radial), std::cos(glm::radians(3.0f))) << o->Name() << " part";
    }
  }
  // At least 16 objects must have been looked at, or the loop could pass by finding next to
  // nothing.
  EXPECT_GE(checked, 9 + 3 + 2 + 2);
}

}  // namespace
