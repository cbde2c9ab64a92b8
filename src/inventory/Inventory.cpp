// The player's resources and tool levels, each an observable count that the HUD follows.
#include "inventory/Inventory.h"

#include <cstdint>
#include <stdexcept>

#include "engine/log/Log.h"

namespace {

// Two's-complement wrap instead of undefined overflow.
int WrappingAdd(int a, int b) {
  // Unsigned arithmetic is modulo 2^32: INT_MAX plus 1 comes back as INT_MIN, and 5 plus -2 as 3.
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Looks and throws but changes nothing: a kind is refused if an earlier pair names it or the map
// holds it, even with the value 0.
template <class K, class Pairs, class NameOf>
void CheckFresh(const HolderMap<K>& map, const Pairs& pairs, NameOf nameOf) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const K kind = pairs[i].key;
    bool twice = false;
    for (std::size_t k = 0; k < i; ++k) twice = twice || pairs[k].key == kind;
    if (twice || map.Find(kind))
      throw std::invalid_argument("Inventory already holds " + nameOf(kind) + "; the state is not applied");
  }
}

}  // namespace

// Even a read creates a holder at 0, so a kind merely asked for counts as held when SetState runs
// later.
ObservableValue<int>& Inventory::GetResourcesByType(ResourceType type) { return resources.GetOrAdd(type); }

void Inventory::AddResourceByType(ResourceType type, int amount) {
  ObservableValue<int>& holder = GetResourcesByType(type);
  holder.SetValue(WrappingAdd(holder.Value(), amount));
}

ObservableValue<int>& Inventory::GetWeaponLevelByType(WeaponType type) { return weapons.GetOrAdd(type); }

void Inventory::SetWeaponLevel(WeaponType type, int level) { GetWeaponLevelByType(type).SetValue(level); }

InventoryState Inventory::GetState() const { return InventoryState(resources, weapons); }

void Inventory::SetState(const InventoryState& state) {
  // Both checks come before the first Add, so a bad weapon list cannot leave the resources already
  // applied.
  CheckFresh(resources, state.resources, ResourceTypeName);
  CheckFresh(weapons, state.weapons, WeaponTypeName);
  for (const auto& pair : state.resources) resources.Add(pair.key, pair.value);
  for (const auto& pair : state.weapons) weapons.Add(pair.key, pair.value);
}

// Compares and takes nothing away. The first shortage ends the loop, an empty tariff passes, and
// holding exactly the price is enough: 5 held against 5 passes.
bool Inventory::CheckApplyTariff(const std::vector<Pair<ResourceType, int>>& tariff) {
  for (const auto& pair : tariff) {
    int held = GetResourcesByType(pair.key).Value();
    if (held < pair.value) {
      engine::Log::Warning("Недостаточно ресурсов $" + ResourceTypeName(pair.key) + " $" + std::to_string(held) +
                           " < $" + std::to_string(pair.value));
      return false;
    }
  }
  return true;
}
