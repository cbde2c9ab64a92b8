// The bundled demo level played from a fresh data directory by the built-in player, which steers
// only through the character's joystick; checked the way a player watching it would see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "combat/Enemy.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"
#include "player/UnitFixture.h"
#include "support/RunProgram.h"

namespace {

constexpr float kFrame = 0.02f;
// How far a unit's feet may be from the face of the tile under it: below it only by the
// physics' contact slop, above it by a step being climbed.
constexpr float kBelowFace = 0.05f;
constexpr float kAboveFace = 0.35f;

struct Watch {
  std::string unit;
  float lowest = 1e9f;   // feet minus face, the deepest seen
  float highest = -1e9f;
  double at = 0.0;       // when the deepest was seen
};

}  // namespace

TEST(DemoPlay, TheBuiltInPlayerFightsAGuardAndKeepsEveryUnitOnTheOpenGround) {
  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  TempDir data;
  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  // Seeded as the program seeds it, so the game played does not depend on the tests run before;
  // this seed has a guard walk the corner of a wall.
  engine::Random::Seed(3);
  LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  auto scene = std::make_unique<engine::Scene>(level.sceneName);
  BuildLevel(*scene, level);
  auto bot = std::make_unique<AutoPlayer>(*scene);
  std::vector<std::string> lines;
  bot->SetOutput([&](const std::string& line) { lines.push_back(line); });
  scene->Frame(kFrame);

  Player& hero = *scene->FindFirst<Player>();
  std::vector<Enemy*> guards;  // on tiles that open later: not active yet
  for (engine::SceneObject* object : scene->AllObjects())
    if (auto* guard = object->GetComponent<Enemy>()) guards.push_back(guard);
  ASSERT_EQ(guards.size(), 2u);
  const Hexsphere& planet = *scene->FindFirst<Hexsphere>();
  const glm::vec3 centre = planet.GetTransform().Position();

  int hitsTaken = 0;
  int guardsBeaten = 0;
  bool died = false, revived = false;
  int lastHp = hero.GetCurrentHP();
  hero.SubscribeHPChange([&](int hp) {
    if (hp < lastHp) ++hitsTaken;
    lastHp = hp;
  });
  for (Enemy* guard : guards)
    guard->SubscribeHPChange([&](int hp) {
      if (hp <= 0) ++guardsBeaten;
    });

  // The tiles whose faces lie most nearly in the direction of `p` from the centre, nearest first.
  // Near a corner the nearest face centre can belong to a neighbour of the tile underfoot (the
  // cells are not exactly the centres' nearest regions), so a unit is judged against the three.
  auto nearest = [&](const glm::vec3& p) {
    const glm::vec3 d = glm::normalize(p - centre);
    std::vector<std::pair<float, const Tile*>> byDot;
    for (const auto& t : planet.tiles)
      byDot.emplace_back(glm::dot(glm::normalize(t->FaceCenter() - centre), d), t.Get());
    std::partial_sort(byDot.begin(), byDot.begin() + 3, byDot.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    return std::array<const Tile*, 3>{byDot[0].second, byDot[1].second, byDot[2].second};
  };
  auto under = [&](const glm::vec3& p) { return nearest(p)[0]; };
  std::vector<Watch> watches(1 + guards.size());
  watches[0].unit = "the character";
  for (std::size_t i = 0; i < guards.size(); ++i) watches[i + 1].unit = guards[i]->Name();
  auto check = [&](Watch& w, const engine::Transform& body, double now) {
    const glm::vec3 feet = body.Position() - body.Up() * body.LossyScale().y;
    // The height over the candidate face that fits the surface band best.
    float off = 0.0f, worst = std::numeric_limits<float>::max();
    for (const Tile* tile : nearest(feet)) {
      const float o = glm::distance(feet, centre) - glm::distance(tile->FaceCenter(), centre);
      const float outside = std::max({0.0f, -kBelowFace - o, o - kAboveFace});
      if (outside < worst) worst = outside, off = o;
    }
    if (off < w.lowest) w.lowest = off, w.at = now;
    w.highest = std::max(w.highest, off);
  };

  std::string closedEntered;
  double now = 0.0;
  for (int frame = 0; frame < static_cast<int>(900.0 / kFrame) && !bot->Won(); ++frame) {
    scene->Frame(kFrame);
    now += kFrame;
    if (hero.isDead) died = true;
    else if (died) revived = true;
    if (!hero.isDead) {
      check(watches[0], hero.GetTransform(), now);
      const Tile* tile = under(hero.GetTransform().Position());
      const HiddenTile* hidden = tile->GetComponent<HiddenTile>();
      if (hidden && !hidden->Visibility() && closedEntered.empty())
        closedEntered = tile->Name() + " at " + std::to_string(now) + " s";
    }
    for (std::size_t i = 0; i < guards.size(); ++i)
      if (guards[i]->GetCurrentHP() > 0 && guards[i]->Object().ActiveInHierarchy())
        check(watches[i + 1], guards[i]->GetTransform(), now);
  }

  EXPECT_TRUE(bot->Won()) << bot->OpenedTiles() << " tiles opened";
  EXPECT_GE(hitsTaken, 1) << "no guard ever hit the character";
  EXPECT_TRUE(guardsBeaten >= 1 || (died && revived)) << "no guard beaten and the character never fell";
  EXPECT_EQ(closedEntered, "") << "the character walked onto a closed tile";
  for (const Watch& w : watches) {
    EXPECT_GE(w.lowest, -kBelowFace) << w.unit << " sank below its tile at " << w.at << " s";
    EXPECT_LE(w.highest, kAboveFace) << w.unit << " floated above its tile";
  }
  for (const std::string& line : lines) EXPECT_EQ(line.find("stalemate"), std::string::npos) << line;

  bot.reset();
  scene.reset();
  engine::SetPrefs(nullptr);
}
