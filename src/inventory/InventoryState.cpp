// The inventory's stored record: resource counts and tool levels, in the inventory's order.
#include "inventory/InventoryState.h"

#include "core/PairJson.h"

InventoryState InventoryState::Default() {
  InventoryState state;
  for (ResourceType type : {ResourceType::Wood, ResourceType::Stone, ResourceType::BlueGem,
                            ResourceType::RedGem, ResourceType::Plank, ResourceType::Iron,
                            ResourceType::Cactus, ResourceType::GreenGem}) {
    state.resources.emplace_back(type, 0);
  }
  for (WeaponType type : {WeaponType::Axe, WeaponType::Pick, WeaponType::Sword}) state.weapons.emplace_back(type, 1);
  return state;
}

void to_json(nlohmann::ordered_json& j, const InventoryState& state) {
  j = nlohmann::ordered_json::object();
  j["resources"] = JsonFields::Write(state.resources);
  j["weapons"] = JsonFields::Write(state.weapons);
}

void from_json(const nlohmann::ordered_json& j, InventoryState& state) {
  JsonFields::Member(j, "resources", state.resources);
  JsonFields::Member(j, "weapons", state.weapons);
}
