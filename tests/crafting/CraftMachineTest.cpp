/*
 * Plays the player's side of resource and weapon craft machines: a scene with one station and one
 * machine is built, menu buttons are clicked, frames are run, and the station, menu, view, log and
 * store are checked. A tariff travels from the clicked button through the machine to Payer, which
 * checks the inventory, delivers the work and then pays; the changed counts flow back into the
 * menu. The persistence tests put a record in the store, call Restart() and build the scene again,
 * so the record has to be there before the build or load that reads it.
 */
#include "crafting/ResourceCraftMachine.h"

#include <gtest/gtest.h>

#include "CraftFixture.h"
#include "core/SaveStore.h"
#include "crafting/CraftStationsStore.h"
#include "crafting/WeaponCraftMachine.h"
#include "engine/log/Log.h"
#include "inventory/Inventory.h"

using namespace crafting_test;
using R = ResourceType;
using W = WeaponType;

namespace {

/// Stands in for the character at a machine: pays tariffs from its inventory and follows its counts.
class Payer {
 public:
  // Keeps references, so the inventory and the machine have to outlive it. It stays bound to this
  // machine even when the fixture later builds another one.
  Payer(Inventory& inventory, CraftMachine& machine) : inventory_(inventory), machine_(machine) {}

  // Subscribes before showing the menu, so that a click on the freshly opened menu already finds
  // someone to pay. The count subscriptions cover the kinds the machine needs at this moment; a
  // later level change does not extend them.
  void Enter() {
    machine_.SubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Payer::HandleTariff));
    for (R kind : machine_.GetInputResourceTypes())
      inventory_.GetResourcesByType(kind).SubscribeValueChanged(engine::Callback<int>::Bind(this, &Payer::HandleCount));
    machine_.ShowMenuProducer(Counts());
  }
  void Leave() {
    machine_.UnsubscribeOnSelectCraftTariff(CraftMachine::TariffCallback::Bind(this, &Payer::HandleTariff));
    // Goes through all kinds instead of the current inputs. A weapon machine may have moved from
    // Wood to Stone since Enter(), and asking it now would leave the Wood subscription behind,
    // still calling into this object.
    for (R kind : kAllResourceTypes)
      inventory_.GetResourcesByType(kind).UnsubscribeValueChanged(engine::Callback<int>::Bind(this, &Payer::HandleCount));
    machine_.HiddenMenuProducer();
  }
  // Asks the machine for its input kinds on every call, so the result follows upgrades: for the
  // forge at level 2 it holds Stone and no Wood.
  ResourceCounts Counts() {
    ResourceCounts counts;
    for (R kind : machine_.GetInputResourceTypes()) counts[kind] = inventory_.GetResourcesByType(kind).Value();
    return counts;
  }
  std::vector<Tariff> tariffs;

 private:
  void HandleTariff(CraftMachine& /*machine*/, const Tariff& tariff) {
    tariffs.push_back(tariff);
    if (!inventory_.CheckApplyTariff(tariff)) return;
    // Delivered before paying. Lowering a followed kind comes straight back through HandleCount()
    // and refreshes the machine, which by then already has the new tasks. In the opposite order
    // the menu would be refreshed for a station that has not been given the work yet.
    machine_.AddToWork(tariff);
    for (const auto& pair : tariff) inventory_.AddResourceByType(pair.key, -pair.value);
  }
  void HandleCount(int) { machine_.SetInteractable(Counts()); }

  Inventory& inventory_;
  CraftMachine& machine_;
};

class ResourceMachine : public CraftFixture {
 protected:
  void SetUp() override {
    CraftFixture::SetUp();
    BuildSawmill();
  }
  // Station, configuration, prefab and spawn point are assigned inside the build callback, so they
  // are in place when the first frame runs. Both member pointers are overwritten, which lets a
  // test call this again after Restart().
  void BuildSawmill() {
    scene->Build([&] {
      station = MakeStation<ResourceCraftStation>(*scene, "Sawmill");
      // With 1 s a task, ten parts give pauses of 0.1 s.
      station->parts = 10.0f;
      engine::SceneObject* m = scene->CreateObject("SawmillMachine");
      machine = m->AddComponent<ResourceCraftMachine>();
      machine->craftStation = station;
      machine->craftStationConfig = std::make_shared<ResourceCraftStationConfig>(
          std::vector<Pair<R, int>>{{R::Wood, 3}}, std::vector<Pair<R, int>>{{R::Plank, 1}}, 1.0f);
      machine->interfaceViewPrefab = ViewTemplate();
      machine->interfaceViewSpawnPoint = scene->CreateObject("ViewPoint", &m->GetTransform());
    });
    // A frame of zero length gets the components going without spending any processing time.
    scene->Frame(0.0f);
  }
  Progress* Bar() { return machine->GetCraftStationView()->GetProgress(); }
  MultiCraftButton* Min() { return resourceMenu->MinimalCraftButton(); }
  MultiCraftButton* Max() { return resourceMenu->MaximalCraftButton(); }

  ResourceCraftStation* station = nullptr;
  ResourceCraftMachine* machine = nullptr;
  Inventory inventory;
};

}  // namespace

TEST_F(ResourceMachine, CreationBuildsTheViewAndConfiguresTheStation) {
  ASSERT_NE(machine->GetCraftStationView(), nullptr);
  EXPECT_TRUE(machine->GetCraftStationView()->Visibility());
  EXPECT_FALSE(Bar()->Visibility());
  EXPECT_EQ(machine->GetCraftStationView()->resourceIcon->GetSprite(),
            engine::Assets::Load<engine::Sprite>("Sprites/Resources/Plank"));
  // The view hangs under the station, although its spawn point is a child of the machine.
  EXPECT_EQ(machine->GetCraftStationView()->Object().GetTransform().Parent(), &station->GetTransform());
  EXPECT_NE(station->GetConfig(), nullptr);
  EXPECT_EQ(machine->GetInputResourceTypes(), (std::vector<R>{R::Wood}));
  EXPECT_EQ(machine->GetSizeCollectForAnimation(), 5);
}

TEST_F(ResourceMachine, ButtonsOfferAShareAndAllOfWhatIsAffordable) {
  struct Case {
    int wood, minimal, maximal;
    bool clickable;
  };
  // The maximum is the wood divided by 3, rounded down. The minimum fits a tenth of that, with
  // halves going to the even number and 1 as the floor: 15 gives 1.5 and so 2, 25 gives 2.5 and so
  // 2, 35 gives 3.5 and so 4, 5 gives 0.5 and so 1. With 2 wood no task is affordable; both
  // buttons then show the price of one task but take no click.
  for (const Case c : {Case{47, 2, 15, true}, Case{2, 1, 1, false}, Case{15, 1, 5, true}, Case{75, 2, 25, true},
                       Case{105, 4, 35, true}}) {
    SCOPED_TRACE(c.wood);
    machine->ShowMenuProducer({{R::Wood, c.wood}});
    EXPECT_TRUE(resourceMenu->Visibility());
    EXPECT_EQ(Min()->InputValue(), (std::vector<int>{3 * c.minimal}));
    EXPECT_EQ(Min()->OutputValue(), (std::vector<int>{c.minimal}));
    EXPECT_EQ(Max()->InputValue(), (std::vector<int>{3 * c.maximal}));
    EXPECT_EQ(Max()->OutputValue(), (std::vector<int>{c.maximal}));
    EXPECT_EQ(Min()->Interactable(), c.clickable);
    EXPECT_EQ(Max()->Interactable(), c.clickable);
    machine->HiddenMenuProducer();
    EXPECT_FALSE(resourceMenu->Visibility());
  }
  // A kind missing from the counts counts as none.
  machine->ShowMenuProducer({});
  EXPECT_FALSE(Max()->Interactable());
}

TEST_F(ResourceMachine, ClickingTheMaximalButtonPaysTheTariffAndStartsTheTasks) {
  inventory.AddResourceByType(R::Wood, 47);
  Payer payer(inventory, *machine);
  payer.Enter();
  engine::Button* maxButton = Max()->button.Get();
  maxButton->Click();

  ASSERT_EQ(payer.tariffs.size(), 1u);
  // 47 wood at 3 a task pays for 15 tasks, so 45 is charged and the odd 2 stay in the inventory.
  EXPECT_EQ(payer.tariffs[0], (Tariff{{R::Wood, 45}}));
  EXPECT_EQ(inventory.GetResourcesByType(R::Wood).Value(), 2);
  EXPECT_EQ(station->CountTasks(), 15);
  EXPECT_EQ(haptics.lastPreset, engine::HapticPreset::Success);
  EXPECT_FLOAT_EQ(haptics.lastIntensity, 0.1f);
  EXPECT_FLOAT_EQ(haptics.lastDuration, 0.01f);
  // Refreshed by the inventory change: one task each, not clickable.
  EXPECT_EQ(Min()->InputValue(), (std::vector<int>{3}));
  EXPECT_EQ(Max()->InputValue(), (std::vector<int>{3}));
  EXPECT_FALSE(Max()->Interactable());
  maxButton->Click();  // not clickable now
  EXPECT_EQ(payer.tariffs.size(), 1u);

  // The view follows the work: bar with the count while tasks are pending.
  EXPECT_TRUE(Bar()->Visibility());
  EXPECT_EQ(Bar()->countTaskText->Text(), "15");
  RunSeconds(0.5f);
  // Half of a 1 s task has gone by. The bar advances in steps of about a tenth, so the bound is
  // kept well below 0.5.
  EXPECT_GT(Bar()->progressBar->Value(), 0.3f);
  payer.Leave();
  EXPECT_FALSE(resourceMenu->Visibility());
  EXPECT_TRUE(Bar()->Visibility());  // still running
  maxButton->Click();
  EXPECT_EQ(payer.tariffs.size(), 1u);  // the closed menu no longer reaches this machine
  RunUntil([&] { return !station->IsRun(); }, 0.05f);
  EXPECT_FALSE(Bar()->Visibility());
}

TEST_F(ResourceMachine, TasksFinishedWhileTheGameWasClosedArePickedUpOnceAtTheNextStart) {
  // At 3 wood a task this is 5 tasks.
  machine->AddToWork({{R::Wood, 15}});
  RunSeconds(0.45f);
  CraftStationsStore::SaveResourceMachine(*scene, "Level1");
  EXPECT_NE(store->GetString("resource_machinesLevel1"), "{}");

  Restart();
  // The record holds the moment of saving, so just the time away counts: 3.4 tasks round to 3
  // finished and leave 2. Adding the 0.45 s worked before the save would make 3.85 and finish 4.
  clock.AdvanceSeconds(3.4);
  BuildSawmill();
  std::vector<ResourceCraftStation::Outputs> pickUps;
  CraftStationsStore::LoadResourceMachine(*scene, "Level1", [&](ResourceCraftMachine& m) {
    // The machine is handed over before its record takes effect. A subscription made after the
    // load would miss the single pick-up that restoring triggers.
    m.SubscribeOnPikUpResources([&](const ResourceCraftStation::Outputs& o) { pickUps.push_back(o); });
  });
  ASSERT_EQ(pickUps.size(), 1u);
  EXPECT_EQ(pickUps[0], (ResourceCraftStation::Outputs{{R::Plank, 3}}));
  EXPECT_EQ(station->CountTasks(), 2);
  EXPECT_TRUE(station->IsRun());
  // The interrupted task does not resume midway; it starts over.
  EXPECT_EQ(station->ProcessingValue(), 0.0f);
  EXPECT_TRUE(Bar()->Visibility());
  EXPECT_EQ(Bar()->countTaskText->Text(), "2");
}

TEST_F(ResourceMachine, RefusedDeliveryIsLogged) {
  engine::ScopedMemoryLog log;
  // Two wood is below the rate of 3 and pays for no task, so the delivery is dropped whole and the
  // warning is its one visible trace.
  machine->AddToWork({{R::Wood, 2}});
  EXPECT_TRUE(log->Contains("[warning] Входные ресурсы не приняты в работу"));
  EXPECT_EQ(station->CountTasks(), 0);
}

namespace {

class StationsLoader : public engine::Component {
 public:
  std::vector<std::string> handedOver;

 protected:
  // Loads at start, so the order in which this component and the machine are created decides
  // whether the record arrives before or after the machine has set itself up. Both orders have to
  // lead to the same level and task.
  void OnStart() override {
    CraftStationsStore::LoadWeaponMachine(GetScene(), "Level1",
                                          [this](WeaponCraftMachine& m) { handedOver.push_back(m.Name()); });
  }
};

class WeaponMachine : public CraftFixture {
 protected:
  /// The forge and its machine; the loader starts before or after the machine.
  void Build(bool loaderFirst) {
    scene->Build([&] {
      if (loaderFirst) loader = scene->CreateObject("GameManager")->AddComponent<StationsLoader>();
      station = MakeStation<WeaponCraftStation>(*scene, "Forge");
      station->parts = 10.0f;
      engine::SceneObject* m = scene->CreateObject("ForgeMachine");
      machine = m->AddComponent<WeaponCraftMachine>();
      machine->craftStation = station;
      // The index of a configuration is the level it serves. Inputs, amounts and times all differ,
      // so a result tells which level produced it: 3 axes can come from level 1 alone, and Stone
      // is asked for at level 2 alone.
      machine->craftStationConfigs = {
          std::make_shared<WeaponCraftStationConfig>(std::vector<Pair<R, int>>{{R::Wood, 5}},
                                                     std::vector<Pair<W, int>>{{W::Axe, 2}}, 1.0f),
          std::make_shared<WeaponCraftStationConfig>(std::vector<Pair<R, int>>{{R::Wood, 10}},
                                                     std::vector<Pair<W, int>>{{W::Axe, 3}}, 2.0f),
          std::make_shared<WeaponCraftStationConfig>(std::vector<Pair<R, int>>{{R::Stone, 3}},
                                                     std::vector<Pair<W, int>>{{W::Axe, 4}}, 100.0f)};
      machine->interfaceViewPrefab = ViewTemplate();
      machine->interfaceViewSpawnPoint = scene->CreateObject("ViewPoint", &m->GetTransform());
      if (!loaderFirst) loader = scene->CreateObject("GameManager")->AddComponent<StationsLoader>();
    });
    scene->Frame(0.0f);
  }
  // Writes a list with this one record under the key that StationsLoader leads to. Call it before
  // Build(), whose frame already runs the load.
  void Store(const MachineState& state) {
    SaveStore::SaveStates(std::vector<MachineState>{state}, std::string("weapon_machinesLevel1"));
  }
  MultiCraftButton* Button() { return weaponMenu->GetMultiCraftButton(); }
  // Compares addresses, which works because the station points at the very object the machine
  // lists. The result is -1 when the station has no configuration or one from elsewhere.
  int ConfigIndex() {
    for (std::size_t i = 0; i < machine->craftStationConfigs.size(); ++i)
      if (machine->craftStationConfigs[i].get() == station->GetConfig()) return static_cast<int>(i);
    return -1;
  }

  StationsLoader* loader = nullptr;
  WeaponCraftStation* station = nullptr;
  WeaponCraftMachine* machine = nullptr;
  Inventory inventory;
};

}  // namespace

TEST_F(WeaponMachine, UpgradesLevelByLevelAndReopensTheMenuForTheNextOne) {
  engine::ScopedMemoryLog log;
  MachineState saved;
  saved.id = "Forge";
  saved.level = 1;
  Store(saved);
  // The loader goes first, so the stored level is known by the time the machine starts, and the
  // station comes up with the second configuration.
  Build(true);
  EXPECT_EQ(loader->handedOver, (std::vector<std::string>{"ForgeMachine"}));
  EXPECT_EQ(ConfigIndex(), 1);
  EXPECT_TRUE(station->IsActive());

  std::vector<WeaponCraftStation::Outputs> weapons;
  inventory.AddResourceByType(R::Wood, 30);
  inventory.AddResourceByType(R::Stone, 3);
  Payer payer(inventory, *machine);
  payer.Enter();
  // Payer followed Wood when it entered, but the next level needs Stone, whose changes it does not
  // hear. Passing fresh counts after the pick-up gives the reopened menu the amounts it needs to
  // enable its button.
  machine->SubscribeOnPikUpWeapon([&](const WeaponCraftStation::Outputs& o) {
    weapons.push_back(o);
    machine->SetInteractable(payer.Counts());
  });
  ASSERT_TRUE(weaponMenu->Visibility());
  EXPECT_EQ(Button()->InputValue(), (std::vector<int>{10}));
  EXPECT_EQ(Button()->OutputValue(), (std::vector<int>{3}));
  EXPECT_TRUE(Button()->Interactable());
  EXPECT_TRUE(log->Contains("[info] SetValueCraftButton True"));

  // The whole chain runs inside this click: the tariff reaches Payer, the station takes 10 wood,
  // the menu closes and the stock falls from 30 to 20.
  Button()->button->Click();
  EXPECT_FALSE(weaponMenu->Visibility());  // closed while the task runs
  EXPECT_EQ(payer.tariffs.back(), (Tariff{{R::Wood, 10}}));
  EXPECT_EQ(inventory.GetResourcesByType(R::Wood).Value(), 20);
  EXPECT_TRUE(station->IsRun());
  EXPECT_TRUE(log->Contains("[info] HandleOnClickCraftButton False True"));

  RunUntil([&] { return !weapons.empty(); }, 0.05f);
  EXPECT_EQ(weapons[0], (WeaponCraftStation::Outputs{{W::Axe, 3}}));
  EXPECT_TRUE(log->Contains("[info] Upgrade weaponCraftMachine ForgeMachine to level 2"));
  EXPECT_EQ(station->LevelWeapon(), 2);
  EXPECT_EQ(ConfigIndex(), 2);
  // The player is still there: the next level's menu opened by itself, refreshed after the upgrade.
  ASSERT_TRUE(weaponMenu->Visibility());
  EXPECT_EQ(Button()->InputValue(), (std::vector<int>{3}));
  // Level 2 costs 3 stone, exactly what the inventory received at the beginning.
  EXPECT_TRUE(Button()->Interactable());
  EXPECT_EQ(machine->GetInputResourceTypes(), (std::vector<R>{R::Stone}));

  // The last level: its task is restored as finished a moment later.
  Button()->button->Click();
  // The state is copied while the task runs, since the station is replaced below. Payer remains
  // tied to the present machine and is therefore not used after the restart.
  MachineState running = station->GetState();
  EXPECT_TRUE(running.isRun);
  Restart();
  clock.AdvanceSeconds(150.0);  // 1.5 tasks of the last level
  // The copied start time is now 150 s old. One task was pending, so the 1.5 periods are capped at
  // one finished task, which lifts the level from 2 to 3 and closes the forge.
  Store(running);
  Build(false);
  EXPECT_FALSE(station->IsActive());
  // The machine started ahead of the loader, so a view had been made by then and had to be hidden.
  EXPECT_FALSE(machine->GetCraftStationView()->Visibility());
  const MachineState finished = station->GetState();
  EXPECT_EQ(finished.level, 3);
  EXPECT_FALSE(finished.active);
  EXPECT_FALSE(finished.isRun);
}

TEST_F(WeaponMachine, EnteringWhileProcessingShowsNoMenuUntilTheTaskEnds) {
  engine::ScopedMemoryLog log;
  Build(true);
  ASSERT_EQ(ConfigIndex(), 0);
  // Given straight to the station, past Payer, so the inventory stays empty and nothing is
  // charged.
  ASSERT_TRUE(station->AddToWork({{R::Wood, 5}}));
  Payer payer(inventory, *machine);
  payer.Enter();
  // The character refreshes the button after each pick-up; the upgrade has run by then.
  machine->SubscribeOnPikUpWeapon([&](const WeaponCraftStation::Outputs&) { machine->SetInteractable(payer.Counts()); });
  EXPECT_TRUE(log->Contains("[info] ShowMenuProducer craftStation.IsActive True craftStation.IsRun True"));
  EXPECT_FALSE(weaponMenu->Visibility());
  EXPECT_TRUE(machine->GetCraftStationView()->GetProgress()->Visibility());
  RunUntil([&] { return !station->IsRun(); }, 0.05f);
  ASSERT_TRUE(weaponMenu->Visibility());
  // The finished task has raised the forge to level 1, hence 10 wood and not the 5 of level 0.
  EXPECT_EQ(Button()->InputValue(), (std::vector<int>{10}));
  EXPECT_FALSE(Button()->Interactable());  // no wood in the inventory
  payer.Leave();
  EXPECT_FALSE(weaponMenu->Visibility());
}

TEST_F(WeaponMachine, RunningTaskIsRestoredWithItsOwnLevelsProcessingTime) {
  // Saved 1 s ago at level 1 (2 s a task): half a task, so nothing finished. Level 0's
  // configuration (1 s) would count it finished; with none the task could not be timed at all.
  for (const bool loaderFirst : {true, false}) {
    SCOPED_TRACE(loaderFirst);
    MachineState saved;
    saved.id = "Forge";
    saved.level = 1;
    saved.active = true;
    saved.isRun = true;
    saved.countTasks = 1;
    saved.startTime = clock.LocalNow() - 1 * engine::kTicksPerSecond;
    Store(saved);
    Build(loaderFirst);
    EXPECT_EQ(ConfigIndex(), 1);
    EXPECT_TRUE(station->IsRun());  // 0.5 of a task: under way again from the start
    EXPECT_EQ(station->CountTasks(), 1);
    std::vector<WeaponCraftStation::Outputs> weapons;
    machine->SubscribeOnPikUpWeapon([&](const WeaponCraftStation::Outputs& o) { weapons.push_back(o); });
    // The restored task needs its full 2 s again. Its 3 axes show that level 1 paid out before the
    // forge moved on to level 2.
    RunUntil([&] { return !weapons.empty(); }, 0.05f);
    EXPECT_EQ(weapons[0], (WeaponCraftStation::Outputs{{W::Axe, 3}}));
    EXPECT_EQ(ConfigIndex(), 2);
    // Comes while `weapons` still exists, because the subscription above holds a reference to it,
    // and leaves an empty scene for the other start order.
    Restart();
  }
}

TEST_F(WeaponMachine, FinishedMachineStaysFinishedAfterARestart) {
  MachineState saved;
  saved.id = "Forge";
  // The configurations have the indices 0 to 2, so level 3 means that nothing is left to craft.
  saved.level = 3;
  Store(saved);
  Build(false);  // the machine starts at level 0 and the record then finishes it
  EXPECT_FALSE(station->IsActive());
  EXPECT_FALSE(machine->GetCraftStationView()->Visibility());
  EXPECT_TRUE(machine->GetInputResourceTypes().empty());
  // With this much wood, a lack of resources cannot be what keeps the menu closed.
  machine->ShowMenuProducer({{R::Wood, 100}});
  EXPECT_FALSE(weaponMenu->Visibility());
  machine->AddToWork({{R::Wood, 5}});  // ignored
  EXPECT_FALSE(station->IsRun());

  // The same record with the loader first: no view is ever made.
  CraftStationsStore::SaveWeaponMachine(*scene, "Level1");
  Restart();
  Build(true);
  EXPECT_FALSE(station->IsActive());
  EXPECT_EQ(machine->GetCraftStationView(), nullptr);
  EXPECT_EQ(station->GetConfig(), nullptr);
  // The level survives in the state even though no configuration was applied, so another save
  // would still describe a finished forge.
  EXPECT_EQ(station->GetState().level, 3);
}

TEST_F(WeaponMachine, StoredNumbersOutOfRangeNeitherFinishNorStrandTheForge) {
  struct Case {
    const char* name;
    std::string members;  // stored after "id"
    int level;            // the forge's level after the load
    bool run;             // still working
    const char* error;    // the line names this member
  };
  // The fallback depends on the member. A bad count or progress leaves the forge idle at its
  // stored level, a level outside 0 to 3 becomes 0, and a bad start time keeps the two tasks
  // running. The values sit where arithmetic breaks: 2147483647 tasks at 10 wood each do not fit
  // an int, 1e39 does not fit a float, and subtracting the smallest int64 from the current time
  // overflows.
  const std::vector<Case> cases = {
      {"tasks below zero while running", R"("countTasks":-3,"startTime":0,"isRun":true,"level":1,"active":true)", 1,
       false, "countTasks"},
      {"level below zero", R"("countTasks":0,"isRun":false,"level":-1,"active":true)", 0, false, "level"},
      {"more tasks than can be paid for", R"("countTasks":2147483647,"startTime":0,"isRun":true,"level":1,"active":true)",
       1, false, "countTasks"},
      {"level far beyond the configured ones", R"("countTasks":0,"isRun":false,"level":9,"active":true)", 0, false,
       "stored level 9"},
      {"start time at the very beginning of int64",
       R"("countTasks":2,"startTime":-9223372036854775808,"isRun":true,"level":1,"active":true)", 1, true,
       "startTime"},
      {"start time far in the future",
       R"("countTasks":2,"startTime":9223372036854775807,"isRun":true,"level":1,"active":true)", 1, true,
       "startTime"},
      {"progress that is not a number", R"("processingValue":1e39,"countTasks":0,"isRun":false,"level":1,"active":true)",
       1, false, "processingValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveStore::ForgetUnreadable();
    // Built as text and not through Store(), so that numbers outside a member's range reach the
    // parser as they stand.
    const std::string text = R"({"Items":[{"id":"Forge",)" + c.members + "}]}";
    store->SetString("weapon_machinesLevel1", text);
    // Has to exist before Build(), because the load logs its error during that call.
    engine::ScopedMemoryLog log;
    Build(true);
    EXPECT_EQ(station->LevelWeapon(), c.level);
    EXPECT_TRUE(station->IsActive()) << "damage does not finish the forge";
    EXPECT_EQ(station->IsRun(), c.run);
    EXPECT_GE(station->CountTasks(), 0);
    // One damaged member gives one error line. An assertion stops here otherwise, as the search
    // below would pass on an empty log.
    ASSERT_EQ(log->CountStartingWith("[error] Load weapon_machinesLevel1: "), 1);
    for (const std::string& line : log->Lines())
      if (line.rfind("[error] Load", 0) == 0) {
        EXPECT_NE(line.find(c.error), std::string::npos) << line;
      }
    // Saving writes the corrected state over the record, so the original text has to be found
    // unchanged under the second key.
    CraftStationsStore::SaveWeaponMachine(*scene, "Level1");
    EXPECT_EQ(store->GetString("weapon_machinesLevel1.unreadable"), text);
    // The store outlives Restart(), so its keys are removed by hand before the next case.
    store->DeleteAll();
    Restart();
  }
}
