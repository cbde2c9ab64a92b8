// The character walking up to NPCs, craft machines and into water.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crafting/CraftFixture.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"
#include "player/InteractFixture.h"
#include "player/WaterController.h"

using namespace interacttest;
using R = ResourceType;
using W = WeaponType;

namespace {

// Test world for stations, NPCs and water. BuildWith makes the menus and the test's own objects,
// StandAt and GoAway move the character in and out of their zones, and Run lets the triggers act.
// Which camera is live is read from priorities, so each tested object carries a camera controller.
class AtStations : public InteractFixture {
 protected:
  // The menu registration is shared beyond one fixture, so it is emptied before the base tears
  // down; otherwise it would keep pointers to this test's menus.
  void TearDown() override {
    CraftMenus::Register(nullptr, nullptr);
    InteractFixture::TearDown();
  }

  /// The world with the two shared craft menus and whatever `more` adds.
  template <class F>
  void BuildWith(F&& more) {
    // `more` runs last inside the same Build call, so a test's objects are made together with the
    // menus and can use `scene`.
    Build([&] {
      engine::SceneObject* r = scene->CreateObject("ResourceMenu");
      resourceMenu = r->AddComponent<ResourceCraftStationMenuView>();
      resourceMenu->minimalCraftButton = crafting_test::MakeMultiButton(*scene, "Minimal", &r->GetTransform());
      resourceMenu->maximalCraftButton = crafting_test::MakeMultiButton(*scene, "Maximal", &r->GetTransform());
      engine::SceneObject* w = scene->CreateObject("WeaponMenu");
      weaponMenu = w->AddComponent<WeaponCraftStationMenuView>();
      weaponMenu->multiCraftButton = crafting_test::MakeMultiButton(*scene, "Craft", &w->GetTransform());
      more();
    });
    // Both menus start hidden and are registered before the first Run, so a menu seen open later
    // was opened by the character's arrival.
    resourceMenu->SetVisibility(false);
    weaponMenu->SetVisibility(false);
    CraftMenus::Register(resourceMenu, weaponMenu);
  }

  /// A trigger of `size` around `at` tagged `tag`, with a camera of its own.
  engine::SceneObject* Zone(const std::string& name, const std::string& tag, const glm::vec3& at,
                            const glm::vec3& size = glm::vec3(1.0f)) {
    // With the default size the trigger reaches 0.5 from `at` on each axis. The camera controller
    // is needed because Live reads it without a null check.
    engine::SceneObject* object = scene->CreateObject(name);
    object->SetTag(tag);
    object->GetTransform().SetPosition(at);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    object->AddComponent<VirtualCameraController>();
    return object;
  }
  // T must be a component with AddCondition. The NPC asks for `target` units of `type`, and the
  // zone around it carries the InputPlace through which the character pays.
  template <class T>
  T* MakeNpc(const std::string& name, const glm::vec3& at, R type, int target) {
    engine::SceneObject* object = Zone(name, Constants::Tags::NPC, at);
    object->AddComponent<InputPlace>();
    auto* npc = object->AddComponent<T>();
    npc->AddCondition(type, target);
    return npc;
  }
  // Makes the station and, apart from it, the machine zone the character walks into. The station
  // is kept in `sawmill` so tests can read its tasks.
  ResourceCraftMachine* MakeSawmill(const glm::vec3& at) {
    sawmill = crafting_test::MakeStation<ResourceCraftStation>(*scene, "Sawmill");
    sawmill->parts = 10.0f;
    engine::SceneObject* m = Zone("SawmillMachine", Constants::Tags::CRAFT_STATION, at);
    auto* machine = m->AddComponent<ResourceCraftMachine>();
    machine->craftStation = sawmill;
    // Two Wood make one Plank, so 10 Wood are five tasks and 4 Wood are two.
    machine->craftStationConfig = std::make_shared<ResourceCraftStationConfig>(
        std::vector<Pair<R, int>>{{R::Wood, 2}}, std::vector<Pair<R, int>>{{R::Plank, 1}}, 0.5f);
    machine->interfaceViewPrefab = crafting_test::ViewTemplate();
    machine->interfaceViewSpawnPoint = scene->CreateObject("ViewPoint", &m->GetTransform());
    return machine;
  }
  WeaponCraftMachine* MakeForge(const glm::vec3& at) {
    forge = crafting_test::MakeStation<WeaponCraftStation>(*scene, "Forge");
    forge->parts = 10.0f;
    engine::SceneObject* m = Zone("ForgeMachine", Constants::Tags::CRAFT_STATION, at);
    auto* machine = m->AddComponent<WeaponCraftMachine>();
    machine->craftStation = forge;
    // One config per axe level: level 2 costs 5 Wood, level 3 costs 3 Stone. The change of
    // resource lets a test tell whether a reopened menu has moved on to the next level.
    machine->craftStationConfigs = {
        std::make_shared<WeaponCraftStationConfig>(std::vector<Pair<R, int>>{{R::Wood, 5}},
                                                   std::vector<Pair<W, int>>{{W::Axe, 2}}, 0.5f),
        std::make_shared<WeaponCraftStationConfig>(std::vector<Pair<R, int>>{{R::Stone, 3}},
                                                   std::vector<Pair<W, int>>{{W::Axe, 3}}, 0.5f)};
    machine->interfaceViewPrefab = crafting_test::ViewTemplate();
    machine->interfaceViewSpawnPoint = scene->CreateObject("ViewPoint", &m->GetTransform());
    return machine;
  }
  /// Stands the character so its locator zone (0.5 ahead) is at `zone`.
  void StandAt(const glm::vec3& zone) { Teleport({zone.x, 0.0f, zone.z - 0.5f}); }
  // Far behind the stations, which the tests place at z = 5, so every station zone is left at
  // once.
  void GoAway() { Teleport({0, 0, -8}); }
  // A camera counts as live by its priority alone. The object must have a VirtualCameraController.
  static bool Live(const engine::SceneObject& object) {
    return object.GetComponent<VirtualCameraController>()->VirtualCamera()->Priority() ==
           VirtualCameraController::kLivePriority;
  }
  bool HeroLive() const { return Live(*hero->unit.root); }

  ResourceCraftStationMenuView* resourceMenu = nullptr;
  WeaponCraftStationMenuView* weaponMenu = nullptr;
  ResourceCraftStation* sawmill = nullptr;
  WeaponCraftStation* forge = nullptr;
};

}  // namespace

TEST_F(AtStations, ATraderIsGreetedWithItsCameraFilledBatchByBatchAndPaysOut) {
  ResourceOutNpc* trader = nullptr;
  BuildWith([&] {
    trader = MakeNpc<ResourceOutNpc>("Trader", {-5, 1, 5}, R::Wood, 10);
    trader->outputResourceType = R::Stone;
    trader->outputResourceSize = 3;
  });
  // More than the trader's target of 10, so the 15 left over show that payment stops at the target
  // and not when the Wood runs out.
  Inv().AddResourceByType(R::Wood, 25);
  StandAt({-5, 1, 5});
  Run(0.1);
  EXPECT_EQ(trader->player.Get(), &P());
  EXPECT_TRUE(Live(trader->Object()));
  EXPECT_EQ(trader->GetComponent<VirtualCameraController>()->VirtualCamera()->lookAt.Get(), &trader->Object());
  EXPECT_TRUE(P().isInInputPlace);
  EXPECT_EQ(Held(R::Wood), 15);  // two ticks of 5

  // The character keeps standing there, yet the Wood stays at 15: the two batches already filled
  // the condition, and the remaining time only brings the payout of 3 Stone.
  Run(3.0);
  EXPECT_TRUE(trader->IsCompleted());
  EXPECT_EQ(Held(R::Wood), 15);
  EXPECT_EQ(Held(R::Stone), 3);
  EXPECT_FALSE(trader->Object().ActiveSelf()) << "paid out and gone";
}

TEST_F(AtStations, ACompletedNpcIsGreetedButGetsNothingAndLeavingTurnsTheCameraBack) {
  ScientistNpc* sage = nullptr;
  BuildWith([&] {
    sage = MakeNpc<ScientistNpc>("Sage", {5, 1, 5}, R::Wood, 10);
    // Completed by hand while its condition of 10 Wood is still unpaid, so only the flag can keep
    // the character from paying.
    sage->isCompleted = true;
  });
  Inv().AddResourceByType(R::Wood, 25);
  StandAt({5, 1, 5});
  Run(1.0);
  EXPECT_EQ(sage->player.Get(), &P());
  EXPECT_TRUE(Live(sage->Object()));
  EXPECT_FALSE(P().isInInputPlace);
  EXPECT_EQ(Held(R::Wood), 25);
  // Leaving must hand the live priority back: the character's camera gains it and the NPC's loses
  // it.
  GoAway();
  Run(0.1);
  EXPECT_TRUE(HeroLive());
  EXPECT_FALSE(Live(sage->Object()));
}

TEST_F(AtStations, AtAResourceMachineTheMenuShowsTheCountsATariffIsPaidAndTheOutputArrivesAfterLeaving) {
  ResourceCraftMachine* machine = nullptr;
  BuildWith([&] { machine = MakeSawmill({0, 1, 5}); });
  Inv().AddResourceByType(R::Wood, 10);
  StandAt({0, 1, 5});
  Run(0.1);
  ASSERT_TRUE(resourceMenu->Visibility());
  MultiCraftButton* maximal = resourceMenu->MaximalCraftButton();
  // The maximal button offers the largest whole number of crafts: 10 Wood at 2 each is five, so it
  // shows 10.
  EXPECT_EQ(maximal->InputValue(), (std::vector<int>{10}));
  EXPECT_TRUE(maximal->Interactable());
  EXPECT_EQ(P().currentMachine, machine);
  EXPECT_TRUE(Live(machine->Object()));

  // One click takes all 10 Wood and queues 10 / 2 = 5 tasks, with one flying copy per task.
  maximal->button->Click();
  EXPECT_EQ(Held(R::Wood), 0) << "paid at once";
  EXPECT_EQ(Count("WoodCopy"), 5) << "five copies fly to the machine";
  EXPECT_EQ(sawmill->CountTasks(), 5);
  EXPECT_FALSE(maximal->Interactable()) << "the menu follows the counts";
  // 4 Wood cover two crafts, so the button must come alive through the inventory change alone,
  // with no frame run. The negative amount then takes them back.
  Inv().AddResourceByType(R::Wood, 4);
  EXPECT_TRUE(maximal->Interactable());
  Inv().AddResourceByType(R::Wood, -4);

  GoAway();
  Run(0.1);
  EXPECT_FALSE(resourceMenu->Visibility());
  EXPECT_EQ(P().currentMachine, nullptr);
  EXPECT_TRUE(HeroLive());
  maximal->button->Click();  // the closed menu reaches no one
  EXPECT_EQ(sawmill->CountTasks(), 5);
  // Back and away again: the output subscription stays single.
  StandAt({0, 1, 5});
  Run(0.1);
  GoAway();
  Run(4.0);
  // Five tasks give one Plank each. A second subscription from the second visit would pay every
  // Plank twice and give 10.
  EXPECT_EQ(Held(R::Plank), 5);
  EXPECT_EQ(Count("WoodCopy"), 0);
}

TEST_F(AtStations, MachinesSubscribedAtStartUpPayTheCharacterWhereverItStands) {
  ResourceCraftMachine* machine = nullptr;
  WeaponCraftMachine* smithy = nullptr;
  BuildWith([&] {
    machine = MakeSawmill({0, 1, 5});
    smithy = MakeForge({3, 1, 5});
  });
  // As the game manager does when it restores the stations, twice over.
  for (int i = 0; i < 2; ++i) {
    P().SubscribeToResourceCraftMachine(*machine);
    P().SubscribeToWeaponCraftMachine(*smithy);
  }
  // Work is handed straight to the machines, so no inventory is charged and the character never
  // enters their zones. 4 Wood are two tasks, hence 2 Planks, or 4 if the subscription were
  // doubled.
  machine->AddToWork({{R::Wood, 4}});
  smithy->AddToWork({{R::Wood, 5}});
  Run(2.0);
  EXPECT_EQ(Held(R::Plank), 2);
  EXPECT_EQ(Inv().GetWeaponLevelByType(W::Axe).Value(), 2);
}

TEST_F(AtStations, AtAForgeTheUpgradeReachesTheInventoryAndTheReopenedMenuFollowsTheNextLevelsKind) {
  WeaponCraftMachine* machine = nullptr;
  BuildWith([&] { machine = MakeForge({3, 1, 5}); });
  Inv().AddResourceByType(R::Wood, 5);
  // At level 1 the next config is the one for level 2, whose 5 Wood are exactly what the character
  // holds.
  Inv().SetWeaponLevel(W::Axe, 1);
  StandAt({3, 1, 5});
  Run(0.1);
  ASSERT_TRUE(weaponMenu->Visibility());
  MultiCraftButton* craft = weaponMenu->GetMultiCraftButton();
  EXPECT_TRUE(craft->Interactable());
  EXPECT_TRUE(Live(machine->Object()));

  craft->button->Click();
  EXPECT_EQ(Held(R::Wood), 0);
  // The character stays in the zone, so the menu has to reopen by itself once the upgrade is done.
  Run(1.0);
  EXPECT_EQ(Inv().GetWeaponLevelByType(W::Axe).Value(), 2);
  ASSERT_TRUE(weaponMenu->Visibility()) << "reopened for the next level";
  // The 3 is the Stone price of level 3. No Stone is held yet, so the button is dead until some is
  // gathered.
  EXPECT_EQ(craft->InputValue(), (std::vector<int>{3}));
  EXPECT_FALSE(craft->Interactable());
  Inv().AddResourceByType(R::Stone, 3);  // gathered while standing here
  EXPECT_TRUE(craft->Interactable());

  // Pays the 3 Stone and leaves before the work ends, so the level must arrive through the
  // subscription and not through the zone.
  craft->button->Click();
  GoAway();
  Run(1.0);
  EXPECT_EQ(Inv().GetWeaponLevelByType(W::Axe).Value(), 3) << "finished while the character is elsewhere";
  EXPECT_FALSE(forge->IsActive());
  StandAt({3, 1, 5});
  Run(0.1);
  // Level 3 is the last config, so there is nothing left to offer: neither menu nor camera reacts
  // to the visit.
  EXPECT_FALSE(weaponMenu->Visibility());
  EXPECT_TRUE(HeroLive()) << "a finished forge does not turn the camera";
}

TEST_F(AtStations, SwimmingTheCharacterPassesATreeAndAnNpcUntouchedAndDrownsAfterTenSeconds) {
  WaterController* lake = nullptr;
  ResourceOutNpc* trader = nullptr;
  BuildWith([&] {
    // The lake covers x and z from 3 to 7, so the tree and the trader both stand in it.
    engine::SceneObject* water = Zone("Lake", Constants::Tags::WATER, {5, 1, 5}, {4, 2, 4});
    lake = water->AddComponent<WaterController>();
    MakeSource("Tree", {4.6f, 0, 6.0f}, R::Wood, 1, 100.0f, {0.3f, 2.0f, 0.3f});
    trader = MakeNpc<ResourceOutNpc>("Trader", {5.4f, 1, 6.0f}, R::Wood, 10);
    // An axe and 20 Wood make chopping and paying possible, so only swimming can explain that
    // neither happens.
    Inv().SetWeaponLevel(W::Axe, 1);
    Inv().AddResourceByType(R::Wood, 20);
  });
  Run(0.7);
  // Enters near the lake's edge first, with the locator at z = 4, short of the tree and the trader
  // at z = 6. The swimming state is thus set before either comes within reach.
  Teleport({5, 0, 3.5f});
  Run(0.02);
  EXPECT_TRUE(hero->unit.movement->InWater());
  EXPECT_FALSE(steps->ActiveSelf());
  EXPECT_TRUE(lake->isPlayer);
  Teleport({5, 0, 5.5f});  // still in the water, now beside the tree and the trader
  // 9.02 s in the water so far, still under the limit of ten; the next second takes it to 10.02.
  Run(9.0);
  EXPECT_TRUE(P().observedResources.empty());
  EXPECT_FALSE(P().isAttack);
  EXPECT_EQ(InHand(), nullptr);
  EXPECT_EQ(trader->player.Get(), nullptr);
  EXPECT_EQ(Held(R::Wood), 20);
  EXPECT_FALSE(P().isDead);

  Run(1.0);
  EXPECT_TRUE(P().isDead);
  EXPECT_EQ(P().GetCurrentHP(), 0);
  Run(0.1);  // parked above its spawn, out of the water
  EXPECT_FALSE(hero->unit.movement->InWater());
  EXPECT_TRUE(steps->ActiveSelf());
  EXPECT_FALSE(lake->isPlayer);
}

TEST_F(AtStations, LeavingTheWaterStopsTheClockAndTheNextSwimStartsItAfresh) {
  WaterController* lake = nullptr;
  BuildWith([&] { lake = Zone("Lake", Constants::Tags::WATER, {5, 1, 5}, {4, 2, 4})->AddComponent<WaterController>(); });
  // The timer must ignore objects other than the character, even when it is started by a direct
  // call.
  lake->StartTimer(scene->Find("Ground"));  // not the character
  EXPECT_FALSE(lake->isPlayer);
  Teleport({5, 0, 4});
  // Two swims of 6 s make 12 s in all, more than the limit, so surviving the second one proves the
  // clock did not add them up.
  Run(6.0);
  GoAway();
  Run(6.0);
  EXPECT_FALSE(lake->isPlayer);
  Teleport({5, 0, 4});
  Run(6.0);
  EXPECT_FALSE(P().isDead);
  // The timer counts down: 10 - 6 leaves about 4 s, and the 4.1 s run next passes zero.
  EXPECT_NEAR(lake->timer, 4.0f, 0.05f);
  Run(4.1);
  EXPECT_TRUE(P().isDead);
}
