// The built-in player on a small built planet: it walks there through the joystick, gathers,
// delivers and so opens tiles, and reports each opening.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/autoplay/AutoPlayFixture.h"

using autoplaytest::AutoPlayFixture;
using R = ResourceType;

namespace {

class AutoPlay : public AutoPlayFixture {
 protected:
  /// Tiles along a walk from `a` toward the far side of the planet from `b`.
  std::vector<int> WalkAwayFrom(int a, int b) {
    engine::SceneObject* host = scene.CreateObject("Probe");
    TileRouter probe(*planet, *host);
    return probe.Route(a, Opposite(b));
  }
};

}  // namespace

TEST_F(AutoPlay, GathersWithTheRightToolAndDeliversUntilTheTilesOpen) {
  const int start = 0;
  engine::SceneObject* host = scene.CreateObject("Probe");
  TileRouter probe(*planet, *host);
  const std::vector<int> toward = probe.Route(start, Opposite(start));
  const int home = toward.at(3);
  const int woods = WalkAwayFrom(start, home).at(2);
  const int rocks = WalkAwayFrom(home, start).at(2);
  MakeHolder(home, 2);
  Offer(0, R::Wood, 12);
  Offer(1, R::Stone, 6);
  ResourceController* tree = nullptr;
  ResourceController* rock = nullptr;
  ResourceController* hardRock = nullptr;
  Play(start, [&] {
    tree = MakeSource("Tree", woods, R::Wood, 1);
    rock = MakeSource("Rock", rocks, R::Stone, 1);
    // Nearer, but beyond the level-1 pick: the player must pass it by.
    hardRock = MakeSource("HardRock", toward.at(1), R::Stone, 3);
    ShowAll();
  });
  ASSERT_TRUE(RunUntil([&] { return hidden[0]->Visibility() && hidden[1]->Visibility(); }, 600.0))
      << "wood " << Held(R::Wood) << ", stone " << Held(R::Stone) << ", goal " << static_cast<int>(bot->CurrentGoal().kind);
  scene.Frame(kFrame);  // the bot reports at the start of the next frame
  EXPECT_LT(tree->Capacity(), 100.0f);
  EXPECT_LT(rock->Capacity(), 100.0f);
  EXPECT_EQ(hardRock->Capacity(), 100.0f);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].rfind("autoplay: opened Hidden ", 0) == 0) << lines[0];
  EXPECT_NE(lines[0].find(" (1 of 2) at "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" (2 of 2) at "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " s");
}
