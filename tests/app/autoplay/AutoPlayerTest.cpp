// The built-in player on a small built planet: it walks there through the joystick, gathers,
// delivers and so opens tiles, and reports each opening.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/autoplay/AutoPlayFixture.h"
#include "crafting/CraftFixture.h"
#include "crafting/CraftMenus.h"
#include "opening/ScientistNpc.h"
#include "player/VirtualCameraController.h"

using autoplaytest::AutoPlayFixture;
using R = ResourceType;

namespace {

class AutoPlay : public AutoPlayFixture {
 protected:
  /// Tiles along a walk from `a` toward the far side of the planet from `b`.
  std::vector<int> WalkAwayFrom(int a, int b) {
    // The router needs a scene object as its host, so a bare one is made for each probe.
    engine::SceneObject* host = scene.CreateObject("Probe");
    TileRouter probe(*planet, *host);
    return probe.Route(a, Opposite(b));
  }
};

}  // namespace

// The holder lies between the two sources: the wood is on the far side of the start, the stone
// beyond the holder. The character therefore has to walk back and forth, choose axe or pick by
// source, and carry both kinds to the same holder.
TEST_F(AutoPlay, GathersWithTheRightToolAndDeliversUntilTheTilesOpen) {
  const int start = 0;
  engine::SceneObject* host = scene.CreateObject("Probe");
  TileRouter probe(*planet, *host);
  const std::vector<int> toward = probe.Route(start, Opposite(start));
  const int home = toward.at(3);
  const int woods = WalkAwayFrom(start, home).at(2);
  const int rocks = WalkAwayFrom(home, start).at(2);
  // Must come before the offers, which look up the holder and the hidden tiles that this call
  // creates.
  MakeHolder(home, 2);
  Offer(0, R::Wood, 12);
  Offer(1, R::Stone, 6);
  ResourceController* tree = nullptr;
  ResourceController* rock = nullptr;
  ResourceController* hardRock = nullptr;
  // The sources are created in the same scene build as the character. ShowAll comes last in it and
  // covers the offers made so far, so an offer added later would get no input place.
  Play(start, [&] {
    tree = MakeSource("Tree", woods, R::Wood, 1);
    rock = MakeSource("Rock", rocks, R::Stone, 1);
    // Nearer, but beyond the level-1 pick: the player must pass it by.
    hardRock = MakeSource("HardRock", toward.at(1), R::Stone, 3);
    ShowAll();
  });
  // The limit is 600 s of game time, about 36000 frames, and the run stops as soon as both tiles
  // are open.
  ASSERT_TRUE(RunUntil([&] { return hidden[0]->Visibility() && hidden[1]->Visibility(); }, 600.0))
      << "wood " << Held(R::Wood) << ", stone " << Held(R::Stone) << ", goal " << static_cast<int>(bot->CurrentGoal().kind);
  scene.Frame(kFrame);  // the bot reports at the start of the next frame
  EXPECT_LT(tree->Capacity(), 100.0f);
  EXPECT_LT(rock->Capacity(), 100.0f);
  // Exact equality with the starting stock shows that not a single hit on the hard rock counted.
  EXPECT_EQ(hardRock->Capacity(), 100.0f);
  ASSERT_EQ(lines.size(), 2u);
  // The match stops before the tile's number, because either tile may open first. Only the running
  // count in each line is fixed.
  EXPECT_TRUE(lines[0].rfind("autoplay: opened Hidden ", 0) == 0) << lines[0];
  EXPECT_NE(lines[0].find(" (1 of 2) at "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" (2 of 2) at "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " s");
}

namespace {

/// The world with the two shared craft menus, a sawmill, a forge and a scientist.
class AutoPlayCrafting : public AutoPlayFixture {
 protected:
  // The registry outlives a test while the menus belong to this fixture's scene, so the pointers
  // are cleared while the scene still exists.
  void TearDown() override {
    CraftMenus::Register(nullptr, nullptr);
    AutoPlayFixture::TearDown();
  }
  /// A trigger ball of about a tile on tile `i`, tagged `tag`.
  engine::SceneObject* Zone(const std::string& name, const std::string& tag, int i) {
    engine::SceneObject* object = scene.CreateObject(name);
    object->SetTag(tag);
    T(i)->placeObject(object);
    auto* ball = object->AddComponent<engine::SphereCollider>();
    ball->SetRadius(0.8f);
    ball->SetTrigger(true);
    object->AddComponent<VirtualCameraController>();
    return object;
  }
  // Builds the views only. They are registered by the test once the scene has been built.
  void Menus() {
    engine::SceneObject* r = scene.CreateObject("ResourceMenu");
    resourceMenu = r->AddComponent<ResourceCraftStationMenuView>();
    resourceMenu->minimalCraftButton = crafting_test::MakeMultiButton(scene, "Minimal", &r->GetTransform());
    resourceMenu->maximalCraftButton = crafting_test::MakeMultiButton(scene, "Maximal", &r->GetTransform());
    engine::SceneObject* w = scene.CreateObject("WeaponMenu");
    weaponMenu = w->AddComponent<WeaponCraftStationMenuView>();
    weaponMenu->multiCraftButton = crafting_test::MakeMultiButton(scene, "Craft", &w->GetTransform());
  }
  ResourceCraftMachine* Sawmill(int i) {
    auto* station = crafting_test::MakeStation<ResourceCraftStation>(scene, "Sawmill");
    station->parts = 10.0f;
    auto* machine = Zone("SawmillMachine", Constants::Tags::CRAFT_STATION, i)->AddComponent<ResourceCraftMachine>();
    machine->craftStation = station;
    // Two wood make one plank, so an offer of 3 planks takes three crafts and 6 wood.
    machine->craftStationConfig = std::make_shared<ResourceCraftStationConfig>(
        std::vector<Pair<R, int>>{{R::Wood, 2}}, std::vector<Pair<R, int>>{{R::Plank, 1}}, 0.5f);
    machine->interfaceViewPrefab = crafting_test::ViewTemplate();
    machine->interfaceViewSpawnPoint = scene.CreateObject("ViewPoint", &machine->GetTransform());
    return machine;
  }
  WeaponCraftMachine* Forge(int i) {
    forge = crafting_test::MakeStation<WeaponCraftStation>(scene, "Forge");
    forge->parts = 10.0f;
    auto* machine = Zone("ForgeMachine", Constants::Tags::CRAFT_STATION, i)->AddComponent<WeaponCraftMachine>();
    machine->craftStation = forge;
    // The second number is the level the pick reaches: 5 wood raise it to level 2, just enough for
    // a level-2 source.
    machine->craftStationConfigs = {std::make_shared<WeaponCraftStationConfig>(
        std::vector<Pair<R, int>>{{R::Wood, 5}}, std::vector<Pair<WeaponType, int>>{{WeaponType::Pick, 2}}, 0.5f)};
    machine->interfaceViewPrefab = crafting_test::ViewTemplate();
    machine->interfaceViewSpawnPoint = scene.CreateObject("ViewPoint", &machine->GetTransform());
    return machine;
  }
  ScientistNpc* Scientist(int i, R type, int amount) {
    engine::SceneObject* object = Zone("Sage", Constants::Tags::NPC, i);
    object->AddComponent<InputPlace>();
    auto* npc = object->AddComponent<ScientistNpc>();
    npc->AddCondition(type, amount);
    return npc;
  }

  ResourceCraftStationMenuView* resourceMenu = nullptr;
  WeaponCraftStationMenuView* weaponMenu = nullptr;
  WeaponCraftStation* forge = nullptr;
};

}  // namespace

// Nothing yields planks, so wood has to pass through the sawmill. The only stone needs a level-2
// pick, so the forge comes before the scientist's 4 stone. Together that takes at least 11 wood, 6
// for the planks and 5 for the pick, all from one tree.
TEST_F(AutoPlayCrafting, CraftsWhatNoSourceGivesUpgradesTheToolASourceNeedsAndSatisfiesTheScientist) {
  engine::SceneObject* host = scene.CreateObject("Probe");
  TileRouter probe(*planet, *host);
  const std::vector<int> walk = probe.Route(0, Opposite(0));
  // The stations and sources below use positions up to 7 on this walk, so it needs at least eight
  // tiles.
  ASSERT_GE(walk.size(), 8u);
  MakeHolder(walk.at(2), 1);
  Offer(0, R::Plank, 3);
  ScientistNpc* sage = nullptr;
  Play(0, [&] {
    Menus();
    MakeSource("Tree", walk.at(4), R::Wood, 1);
    MakeSource("HardRock", walk.at(6), R::Stone, 2);  // beyond the level-1 pick
    Sawmill(walk.at(5));
    Forge(walk.at(7));
    sage = Scientist(walk.back(), R::Stone, 4);
    ShowAll();
  });
  // The views exist only after Play has run its build callback, so hiding and registering them
  // cannot come earlier.
  resourceMenu->SetVisibility(false);
  weaponMenu->SetVisibility(false);
  CraftMenus::Register(resourceMenu, weaponMenu);

  ASSERT_TRUE(RunUntil([&] { return bot->Won(); }, 900.0))
      << "planks " << Held(R::Plank) << ", wood " << Held(R::Wood) << ", stone " << Held(R::Stone) << ", pick "
      << Inv().GetWeaponLevelByType(WeaponType::Pick).Value() << ", goal "
      << static_cast<int>(bot->CurrentGoal().kind);
  // Winning alone does not show how it came about, so the opened tile, the scientist and the
  // pick's level are checked one by one.
  EXPECT_TRUE(hidden[0]->Visibility()) << "the planks went to the tile";
  EXPECT_TRUE(sage->IsCompleted());
  EXPECT_EQ(Inv().GetWeaponLevelByType(WeaponType::Pick).Value(), 2);
}

// The single offer wants wood and the single tree cannot be cut, so no progress is possible and
// only the stalemate rule can move the player on.
TEST_F(AutoPlay, AMinuteWithoutAnyChangeIsAStalemateThatChangesThePlan) {
  const int start = 0;
  engine::SceneObject* host = scene.CreateObject("Probe");
  TileRouter probe(*planet, *host);
  const std::vector<int> toward = probe.Route(start, Opposite(start));
  MakeHolder(toward.at(3), 1);
  Offer(0, R::Wood, 3);
  ResourceController* high = nullptr;
  Play(start, [&] {
    // The tree's wood hangs above the axe's reach, though the character sees it.
    high = MakeSource("HighTree", toward.at(1), R::Wood, 1);
    // The usual volume reaches from the ground to a height of 2. This one is 0.3 high around 1.45,
    // so it spans only 1.3 to 1.6. It must be set after MakeSource, which gives the usual size.
    high->volume->SetSize({0.6f, 0.3f, 0.6f});
    high->volume->SetCenter({0, 1.45f, 0});
    ShowAll();
  });
  // Searches all the lines, since the report need not be the latest one.
  auto stalemate = [&] {
    for (const std::string& line : lines)
      if (line.rfind("autoplay: stalemate: ", 0) == 0) return true;
    return false;
  };
  // Waiting for the goal first gives the timing a known start. No report in the next 55 s and one
  // within 10 s after that place it between 55 and 65 s, around the 60 s the message names.
  ASSERT_TRUE(RunUntil([&] { return bot->CurrentGoal().target.Get() == &high->Object(); }, 10.0));
  // The message is built only on failure, when a report was found, so there is a last line to
  // print.
  ASSERT_FALSE(RunUntil(stalemate, 55.0)) << "too early: " << lines.back();
  ASSERT_TRUE(RunUntil(stalemate, 10.0)) << "goal " << static_cast<int>(bot->CurrentGoal().kind);
  // A reference into the vector, read only before more frames run, since a newly reported line
  // could move the strings.
  const std::string& said = lines.back();
  EXPECT_NE(said.find("no health, inventory or tile change for 60 s while gathering Wood at HighTree, holding nothing;"),
            std::string::npos) << said;
  EXPECT_NE(said.find("leaving HighTree alone"), std::string::npos) << said;
  EXPECT_EQ(high->Capacity(), 100.0f);
  // The plan changed: the tree is left alone for a while.
  EXPECT_FALSE(RunUntil([&] { return bot->CurrentGoal().target.Get() == &high->Object(); }, 30.0));
}
