// The inventory's stored record: resource counts and tool levels, in the inventory's order.
#include "inventory/InventoryState.h"

#include <limits>

#include "core/PairJson.h"

namespace {

// Builds the inventory's record from plain lists, from live holders or from JSON, and writes it
// back under the keys "resources" and "weapons". Entry order is kept along each of these paths.
// Reading fills both lists first and then filters them in place, so a record that has been read
// holds no kind twice and no number out of range. The constructors make no such check and copy
// what they are given.
template <class K, class Source>
std::vector<Pair<K, int>> PairsOf(const Source& entries) {
  std::vector<Pair<K, int>> pairs;
  pairs.reserve(entries.size());
  for (const auto& [key, value] : entries) pairs.emplace_back(key, value);
  return pairs;
}

}  // namespace

// The kind must be spelled out for PairsOf, because it appears only in the return type and cannot
// be deduced from the argument.
InventoryState::InventoryState(const std::vector<std::pair<ResourceType, int>>& resourceCounts,
                               const std::vector<std::pair<WeaponType, int>>& weaponLevels)
    : resources(PairsOf<ResourceType>(resourceCounts)), weapons(PairsOf<WeaponType>(weaponLevels)) {}

InventoryState::InventoryState(const HolderMap<ResourceType>& resourceHolders,
                               const HolderMap<WeaponType>& weaponHolders)
    : resources(resourceHolders.Snapshot<std::vector<Pair<ResourceType, int>>>()),
      weapons(weaponHolders.Snapshot<std::vector<Pair<WeaponType, int>>>()) {}

InventoryState InventoryState::Default() {
  // These starting numbers are the lowest that from_json accepts, 0 for a resource and 1 for a
  // tool, so a new game's record passes its filter.
  return InventoryState(
      {{ResourceType::Wood, 0}, {ResourceType::Stone, 0}, {ResourceType::BlueGem, 0}, {ResourceType::RedGem, 0},
       {ResourceType::Plank, 0}, {ResourceType::Iron, 0}, {ResourceType::Cactus, 0}, {ResourceType::GreenGem, 0}},
      {{WeaponType::Axe, 1}, {WeaponType::Pick, 1}, {WeaponType::Sword, 1}});
}

void to_json(nlohmann::ordered_json& j, const InventoryState& state) {
  // Assigning a fresh object drops whatever j held; ordered_json then keeps "resources" ahead of
  // "weapons" in the output.
  j = nlohmann::ordered_json::object();
  j["resources"] = JsonFields::Write(state.resources);
  j["weapons"] = JsonFields::Write(state.weapons);
}

namespace {

// A count outside least..most is left out; of a kind listed twice the first is kept.
template <class K, class NameOf>
void KeepFitting(std::vector<Pair<K, int>>& pairs, const char* what, int least, int most, NameOf nameOf) {
  std::vector<Pair<K, int>> kept;
  kept.reserve(pairs.size());
  std::vector<K> seen;
  for (const auto& pair : pairs) {
    // Both bounds are inclusive. The range is tested before the repeat, so a rejected entry does
    // not claim its kind: Axe 0 followed by Axe 5 keeps Axe 5, while Axe 5 followed by Axe 7 keeps
    // Axe 5.
    if (pair.value < least || pair.value > most) {
      JsonFields::Report(std::string(what) + " " + nameOf(pair.key) + " is " + std::to_string(pair.value) +
                         ", outside " + std::to_string(least) + ".." + std::to_string(most) + "; it is left out");
      continue;
    }
    bool twice = false;
    for (K kind : seen) twice = twice || kind == pair.key;
    if (twice) {
      JsonFields::Report(std::string(what) + " " + nameOf(pair.key) + " is listed twice; the first is kept");
      continue;
    }
    seen.push_back(pair.key);
    kept.push_back(pair);
  }
  // Inventory::SetState throws when a kind is listed twice, so the filtered list must replace the
  // one that was read.
  pairs = std::move(kept);
}

}  // namespace

void from_json(const nlohmann::ordered_json& j, InventoryState& state) {
  JsonFields::Member(j, "resources", state.resources);
  JsonFields::Member(j, "weapons", state.weapons);
  // Every tool starts at level 1 and levels configure at most 1000; a level outside would strand
  // the game or hand out what no level offers.
  KeepFitting(state.resources, "resource", 0, std::numeric_limits<int>::max(), ResourceTypeName);
  KeepFitting(state.weapons, "tool", 1, 1000, WeaponTypeName);
}
