// Resources are conserved over a whole won game of the demo level: every unit gathered from a
// source, paid out by a trader or made by a machine is held, committed to a condition, or was
// spent at a machine.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/WeaponCraftStation.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "opening/HexOpeningCondition.h"
#include "opening/ResourceOutNpc.h"
#include "planet/Hexsphere.h"
#include "player/Player.h"

namespace {

using Tally = std::map<ResourceType, long long>;

// Watches every source, station and machine of the scene from the outside.
class Ledger {
 public:
  void Watch(engine::Scene& scene) {
    for (ResourceController* source : scene.FindAll<ResourceController>()) {
      auto [it, added] = stock_.try_emplace(source, source->Capacity());
      if (!added && source->Capacity() < it->second) gathered[source->GetResourceType()] += static_cast<long long>(it->second - source->Capacity());
      it->second = source->Capacity();
    }
    WatchStations<ResourceCraftStation>(scene);
    WatchStations<WeaponCraftStation>(scene);
    for (ResourceCraftMachine* machine : scene.FindAll<ResourceCraftMachine>()) {
      if (!machines_.emplace(machine).second) continue;
      machine->SubscribeOnPikUpResources([this](const ResourceCraftStation::Outputs& outputs) {
        for (const auto& pair : outputs) made[pair.key] += pair.value;
      });
    }
  }

  Tally gathered, made, spent;

 private:
  template <class Station>
  void WatchStations(engine::Scene& scene) {
    for (Station* station : scene.FindAll<Station>()) {
      if (!tasks_.emplace(station, station->CountTasks()).second) continue;
      station->SubscribeOnCountTasks([this, station](int count) {
        int& before = tasks_[station];
        if (count > before && station->GetConfig())
          for (const auto& pair : station->GetConfig()->InputExchangeRate())
            spent[pair.key] += static_cast<long long>(count - before) * pair.value;
        before = count;
      });
    }
  }

  std::map<const void*, float> stock_;
  std::map<const void*, int> tasks_;
  std::set<const void*> machines_;
};

TEST(Conservation, EveryUnitOfAWonDemoGameIsAccountedFor) {
  Hexsphere::planetInstances.clear();
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  // Put back even when an assertion ends the test early: later tests in this process must not
  // write to the store freed here or lose their log lines.
  struct Restore {
    ~Restore() {
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } restore;
  engine::Random::Seed(1);  // as the program seeds it; earlier tests in this process drew from it
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  {
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    AutoPlayer bot(scene);
    bot.SetOutput([](const std::string&) {});
    Ledger ledger;
    int settle = 60 * 15;  // after the win: every flying unit lands and every machine finishes
    for (int frame = 0; frame < 60 * 7200 && settle > 0; ++frame) {
      scene.Frame(1.0f / 60.0f);
      ledger.Watch(scene);
      if (bot.Won()) --settle;
    }
    ASSERT_TRUE(bot.Won());

    Player* player = scene.FindFirst<Player>();
    ASSERT_NE(player, nullptr);
    Tally paidOut, committed;
    for (engine::SceneObject* object : scene.AllObjects()) {  // a trader that paid has left: inactive
      if (auto* trader = object->GetComponent<ResourceOutNpc>(); trader && trader->IsCompleted())
        paidOut[trader->outputResourceType] += trader->outputResourceSize - trader->Balance();
      if (auto* holder = object->GetComponent<HexOpeningCondition>())
        for (auto& candidate : holder->tileForOpenings)
          for (Condition* c : candidate->AllConditions()) committed[c->GetResourceType()] += c->ActuallyValue();
      if (auto* npc = object->GetComponent<ANpc>())
        for (Condition* c : npc->AllConditions()) committed[c->GetResourceType()] += c->ActuallyValue();
    }
    EXPECT_GT(ledger.gathered[ResourceType::Wood], 0) << "the ledger saw the game";
    EXPECT_GT(ledger.made[ResourceType::Plank], 0);
    EXPECT_GT(ledger.spent[ResourceType::Stone], 0);
    EXPECT_GT(paidOut[ResourceType::WhiteEgg], 0);
    for (ResourceType type : kAllResourceTypes) {
      SCOPED_TRACE(ResourceTypeName(type));
      const long long in = ledger.gathered[type] + paidOut[type] + ledger.made[type];
      const long long held = player->GetInventory().GetResourcesByType(type).Value();
      EXPECT_EQ(in, held + committed[type] + ledger.spent[type])
          << "gathered " << ledger.gathered[type] << ", paid out " << paidOut[type] << ", made " << ledger.made[type]
          << "; held " << held << ", committed " << committed[type] << ", spent " << ledger.spent[type];
    }
  }
}

}  // namespace
