// The inventory's holders, its state record and the tariff check.
#include "inventory/Inventory.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/JsonHelper.h"
#include "engine/log/Log.h"

namespace {

TEST(InventoryTest, CreatesMissingHolderOnRequestAndKeepsIt) {
  Inventory inventory;
  ObservableValue<int>& first = inventory.GetResourcesByType(ResourceType::Iron);
  // Addresses are compared, not values: callers keep these references and subscribe to them, so
  // asking again or setting a level must reach the same holder.
  EXPECT_EQ(&first, &inventory.GetResourcesByType(ResourceType::Iron));
  EXPECT_EQ(first.Value(), 0);
  ObservableValue<int>& sword = inventory.GetWeaponLevelByType(WeaponType::Sword);
  inventory.SetWeaponLevel(WeaponType::Sword, 3);
  EXPECT_EQ(&sword, &inventory.GetWeaponLevelByType(WeaponType::Sword));
  EXPECT_EQ(sword.Value(), 3);
}

TEST(InventoryTest, AddResourceNotifiesOnlyForNonZeroAmounts) {
  Inventory inventory;
  std::vector<int> seen;
  inventory.GetResourcesByType(ResourceType::Wood).SubscribeValueChanged([&](int v) { seen.push_back(v); });
  inventory.AddResourceByType(ResourceType::Wood, 0);
  inventory.AddResourceByType(ResourceType::Wood, 4);
  // Subscribers get the new total, not the amount added: 0 + 4 = 4, then 4 - 6 = -2. Nothing stops
  // the stock from going below zero here.
  inventory.AddResourceByType(ResourceType::Wood, -6);
  EXPECT_EQ(seen, (std::vector<int>{4, -2}));
}

TEST(InventoryTest, NewGameStateAfterAskingWhiteEggListsItLast) {
  Inventory inventory;
  inventory.SetState(InventoryState::Default());
  for (ResourceType type : kAllResourceTypes) inventory.GetResourcesByType(type);
  for (WeaponType type : kAllWeaponTypes) inventory.GetWeaponLevelByType(type);
  // The record is not sorted by key: 6 stands after 8, and the weapons run 0, 2, 1. Asking for a
  // kind that is already held must leave its place and value alone, so the text stays exactly the
  // same.
  EXPECT_EQ(JsonHelper::ToJsonRecord(inventory.GetState()),
            R"({"resources":[{"key":0,"value":0},{"key":1,"value":0},{"key":2,"value":0},{"key":3,"value":0},)"
            R"({"key":4,"value":0},{"key":5,"value":0},{"key":7,"value":0},{"key":8,"value":0},{"key":6,"value":0}],)"
            R"("weapons":[{"key":0,"value":1},{"key":2,"value":1},{"key":1,"value":1}]})");
}

TEST(InventoryTest, SetStateRefusesAKindTwiceAndAppliesNothing) {
  Inventory inventory;
  // The repeated Wood comes last, so an implementation that applied entries as it went would
  // already have stored Wood and Stone before noticing. The empty state afterwards shows that the
  // whole list is checked first.
  InventoryState twice{{{ResourceType::Wood, 1}, {ResourceType::Stone, 2}, {ResourceType::Wood, 3}}, {}};
  EXPECT_THROW(inventory.SetState(twice), std::invalid_argument);
  EXPECT_TRUE(inventory.GetState().resources.empty());

  // Merely asking for the axe makes its holder, which then clashes with the axe in the default
  // state. The clash is among the weapons, yet no resource is applied either. SetState therefore
  // has to run before anyone asks for a kind it lists.
  inventory.GetWeaponLevelByType(WeaponType::Axe);
  EXPECT_THROW(inventory.SetState(InventoryState::Default()), std::invalid_argument);
  EXPECT_TRUE(inventory.GetState().resources.empty());
}

TEST(InventoryTest, TariffCheckStopsAtTheFirstShortfallAndTakesNothing) {
  Inventory inventory;
  inventory.AddResourceByType(ResourceType::Wood, 3);
  engine::ScopedMemoryLog log;
  EXPECT_FALSE(inventory.CheckApplyTariff({{ResourceType::Wood, 5}, {ResourceType::Stone, 2}}));
  ASSERT_EQ(log->Lines().size(), 1u);
  // The text says there are not enough resources: 3 held, 5 asked. Only the first shortfall is
  // logged.
  EXPECT_EQ(log->Lines()[0], "[warning] Недостаточно ресурсов $Wood $3 < $5");
  // Stone was never looked at, so no holder was made for it.
  EXPECT_EQ(inventory.GetState().resources.size(), 1u);

  inventory.AddResourceByType(ResourceType::Stone, 10);
  // Holding exactly the price is enough, and an empty tariff passes. Despite the method's name
  // nothing is deducted, as the unchanged 3 Wood below shows; the caller has to take the price
  // itself.
  EXPECT_TRUE(inventory.CheckApplyTariff({{ResourceType::Wood, 3}, {ResourceType::Stone, 2}}));
  EXPECT_TRUE(inventory.CheckApplyTariff({}));
  EXPECT_EQ(inventory.GetResourcesByType(ResourceType::Wood).Value(), 3);
  EXPECT_EQ(log->Lines().size(), 1u);
}

}  // namespace
