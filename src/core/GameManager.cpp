// Drives a level: restores the map and the player, offers the candidates for opening, opens
// tiles whose conditions are met, and saves everything when the game pauses or quits.
#include "core/GameManager.h"

#include <exception>
#include <unordered_map>

#include "analytics/TutorialAnalytics.h"
#include "core/AutoSave.h"
#include "core/Constants.h"
#include "crafting/CraftStationsStore.h"
#include "core/JsonHelper.h"
#include "core/SaveStore.h"
#include "core/StoredDamage.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "inventory/InventoryState.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/NpcStore.h"
#include "opening/TileForOpening.h"
#include "player/Player.h"
#include "ui/GameUI.h"

namespace {

// Cuts out the mark and searches again from the start until none is left, so a mark formed by the
// text around a cut goes too. "AntiSpill_Level1" gives "Level1"; a name without the mark comes
// back unchanged.
std::string WithoutAntiSpill(std::string name) {
  static const std::string kMark = "AntiSpill_";
  for (auto at = name.find(kMark); at != std::string::npos; at = name.find(kMark)) name.erase(at, kMark.size());
  return name;
}

// What could be read of a damaged inventory record, with a new game's values for the rest, so
// the character keeps its tools.
InventoryState OverDefaults(const InventoryState& stored) {
  InventoryState merged = InventoryState::Default();
  // Overwrites the default entry with the same key, or appends a stored key the defaults lack:
  // defaults A 1, B 1 under stored B 3, C 2 give A 1, B 3, C 2. A key stored twice ends with its
  // later value.
  auto overlay = [](auto& into, const auto& from) {
    for (const auto& pair : from) {
      bool found = false;
      for (auto& existing : into) {
        if (found || existing.key != pair.key) continue;
        existing.value = pair.value;
        found = true;
      }
      if (!found) into.push_back(pair);
    }
  };
  overlay(merged.resources, stored.resources);
  overlay(merged.weapons, stored.weapons);
  return merged;
}

// The filter for the pass made after a tile opens: candidates already on offer are left alone, and
// those without a tile to open are not offered.
bool NotActiveWithNextTile(const TileForOpening& candidate) {
  return !candidate.IsActive() && candidate.GetTile() != nullptr;
}

}  // namespace

// The map is restored here and not in OnStart, because LoadMyGame, run from OnStart, works on the
// tile and holder lists that LoadMap fills.
void GameManager::OnCreate() {
  engine::Time::SetVSyncCount(1);
  engine::Time::SetTargetFrameRate(60);
  LoadMap(WithoutAntiSpill(engine::ActiveSceneName()));
}

void GameManager::OnStart() {
  if (GameUI* ui = GameUI::Instance()) {
    inventoryResourcesView = ui->InventoryResources();
    inventoryWeaponsView = ui->InventoryWeapons();
  }
  player = GetScene().FindFirst<Player>();
  // Needs the player and the views set above, since it restores the one and binds its inventory to
  // the others. The tutorial analytics come after it and so get the restored inventory.
  LoadMyGame();
  if (auto* tutorial = GetScene().FindFirst<TutorialAnalytics>(); tutorial && player)
    tutorial->InitTutorialAnalytics(player->GetInventory(), player->LifeToken());
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) SaveMyGame();
}

void GameManager::OnApplicationQuit() { SaveMyGame(); }

void GameManager::LoadMap(const std::string& prefixKeyName) {
  engine::Log::Info("LoadMap for: " + prefixKeyName);
  LoadOpenedTiles(prefixKeyName);
  LoadOpeningConditions(prefixKeyName);
  // Must follow LoadOpenedTiles: GetClosedTiles goes by each tile's visibility, so a tile stored
  // as open would otherwise be switched off here as well.
  for (HiddenTile* tile : GetClosedTiles()) tile->Object().SetActive(false);
}

void GameManager::LoadOpenedTiles(const std::string& prefixKeyName) {
  // The list takes in every HiddenTile found, open or not. GetClosedTiles picks the closed ones
  // from it and SaveMap the open ones.
  closedTiles.clear();
  for (HiddenTile* tile : GetScene().FindAll<HiddenTile>()) closedTiles.emplace_back(tile);
  const std::string key = Constants::OPENED_TILES + prefixKeyName;
  const std::string text = StoredDamage::ReadText(key, Constants::EMPTY_JSON);
  // Nothing is stored for this map, so the tiles keep the state the scene gave them.
  if (text == Constants::EMPTY_JSON) return;
  engine::Log::Info("openedTilesJson: " + text.substr(0, 4096));
  std::vector<std::string> ids;
  std::vector<std::string> problems;
  try {
    ids = JsonHelper::FromJson<std::string>(text, &problems);
  } catch (const std::exception& e) {
    // After a failed parse ids is still empty, so no tile is opened and the reason is reported
    // with the text below.
    problems.push_back(e.what());
  }
  std::unordered_map<std::string, HiddenTile*> byName;
  for (const auto& tile : closedTiles)
    if (tile) byName.emplace(tile->GetId(), tile.Get());  // the first of a name, as before
  for (const std::string& id : ids) {
    auto found = byName.find(id);
    if (found != byName.end())
      found->second->SetState(HiddenTileState{id, true});
    else
      problems.push_back("no hidden tile named '" + id.substr(0, 100) + "'; it stays closed");
  }
  StoredDamage::Report(key, text, problems);
}

void GameManager::LoadOpeningConditions(const std::string& prefixKeyName) {
  allHexOpeningCondition.clear();
  for (HexOpeningCondition* holder : GetScene().FindAll<HexOpeningCondition>()) allHexOpeningCondition.emplace_back(holder);
  // The holder list has to be filled before this call, because the function passed in takes its
  // holders from it.
  SaveStore::LoadState<HexOpeningCondition, HexOpeningConditionState>(
      Constants::ALL_HEX_OPENING_CONDITION + prefixKeyName, [this] { return Holders(); });
}

void GameManager::LoadMyGame() {
  // The player comes first, so that the view bindings and the machine subscriptions below meet a
  // state that is already restored.
  LoadPlayer();
  BindingInventory();
  // Without a filter each candidate the holders return is activated, and one whose conditions were
  // already met in the save opens its tile at once.
  HexOpeningConditionsActivate(Holders(), GetClosedTiles(), nullptr);
  // Machines report to the player even while it stands elsewhere, also for work finished while
  // the game was closed.
  const std::string scene = engine::ActiveSceneName();
  CraftStationsStore::LoadResourceMachine(GetScene(), scene, [this](ResourceCraftMachine& machine) {
    if (player) player->SubscribeToResourceCraftMachine(machine);
  });
  CraftStationsStore::LoadWeaponMachine(GetScene(), scene, [this](WeaponCraftMachine& machine) {
    if (player) player->SubscribeToWeaponCraftMachine(machine);
  });
  NpcStore::LoadNpc(GetScene(), scene);
}

// Falls back in steps: with no usable record the player gets a new game's state, a record with
// problems has its inventory laid over the default one, and a state that makes SetState throw is
// replaced by a new game's.
void GameManager::LoadPlayer() {
  if (!player) return;
  const std::string text = StoredDamage::ReadText(playerKey, "");
  std::optional<PlayerState> state;
  std::vector<std::string> problems;
  try {
    state = JsonHelper::FromJsonRecord<PlayerState>(text, &problems);
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  if (!state) {
    state = PlayerState{{}, InventoryState::Default()};
  } else if (!problems.empty()) {
    state->inventory = OverDefaults(state->inventory);
  }
  try {
    player->SetState(*state);
  } catch (const std::exception& e) {
    problems.push_back(e.what());
    player->SetState(PlayerState{{}, InventoryState::Default()});
  }
  // Comes last, so that a failure while applying the state is reported along with the reading
  // problems.
  StoredDamage::Report(playerKey, text, problems);
}

void GameManager::BindingInventory() {
  if (!player) return;
  Inventory& inventory = player->GetInventory();
  if (inventoryResourcesView)
    for (ResourceType type : kAllResourceTypes) inventoryResourcesView->Binding(type, inventory.GetResourcesByType(type));
  if (inventoryWeaponsView)
    for (WeaponType type : kAllWeaponTypes) inventoryWeaponsView->Binding(type, inventory.GetWeaponLevelByType(type));
}

// Built anew from the tiles' present visibility on each call, so a list taken before a tile opens
// is out of date afterwards. Empty references are skipped.
std::vector<HiddenTile*> GameManager::GetClosedTiles() const {
  std::vector<HiddenTile*> closed;
  for (const auto& tile : closedTiles)
    if (tile && !tile->Visibility()) closed.push_back(tile.Get());
  return closed;
}

// Drops empty references, so the passes below can use each pointer without a null check.
std::vector<HexOpeningCondition*> GameManager::Holders() const {
  std::vector<HexOpeningCondition*> holders;
  for (const auto& holder : allHexOpeningCondition)
    if (holder) holders.push_back(holder.Get());
  return holders;
}

// Marks the eligible candidates active and returns them grouped by holder; a holder with none gets
// no entry. All marking is done before the caller opens or shows anything, so a nested pass
// filtered by NotActiveWithNextTile skips candidates that are already handed out but not yet
// shown.
GameManager::Activation GameManager::FindAndActivatedTile(const std::vector<HexOpeningCondition*>& hexOpeningCondition,
                                                          const std::vector<HiddenTile*>& hiddenTiles, Filter filter) {
  Activation activation;
  for (HexOpeningCondition* holder : hexOpeningCondition) {
    std::vector<TileForOpening*> candidates;
    for (TileForOpening* candidate : holder->GetTileForOpeningForActivation(hiddenTiles))
      if (!filter || filter(*candidate)) candidates.push_back(candidate);
    if (candidates.empty()) continue;
    // Done after the filter has seen all of this holder's candidates, so that no flag set here
    // affects its choice among them.
    for (TileForOpening* candidate : candidates) candidate->SetIsActive(true);
    activation.emplace_back(holder, std::move(candidates));
  }
  return activation;
}

// Opens completed candidates and shows an input place for the others. It can re-enter itself,
// since HandleHexAllConditionsMet starts another pass; this loop runs over its own activation
// list, which the nested pass does not touch.
void GameManager::HexOpeningConditionsActivate(const std::vector<HexOpeningCondition*>& hexOpeningCondition,
                                               const std::vector<HiddenTile*>& hiddenTiles, Filter filter) {
  for (auto& [holder, candidates] : FindAndActivatedTile(hexOpeningCondition, hiddenTiles, filter)) {
    for (TileForOpening* candidate : candidates) {
      if (candidate->IsCompleted()) {
        HandleHexAllConditionsMet(holder, candidate);
        continue;
      }
      // Asked before ShowInputPlace, so the first place shown for a holder brings the
      // subscription. A second candidate finds a place active and adds no further callback, which
      // would run the handler twice for one completion.
      if (!holder->HasActiveInputPlace())
        holder->SubscribeOnAllConditionsMet(
            HexOpeningCondition::AllConditionsMetCallback::Bind(this, &GameManager::HandleHexAllConditionsMet));
      holder->ShowInputPlace(inputPlacePrefab, simpleGroupConditionView, candidate);
    }
  }
}

// Reached from a holder's callback, or directly from HexOpeningConditionsActivate when a candidate
// is already complete. The candidate may have no tile, in which case the log line ends without a
// name.
void GameManager::HandleHexAllConditionsMet(HexOpeningCondition* holder, TileForOpening* candidate) {
  HiddenTile* next = candidate->GetTile();
  engine::Log::Info("hex.Open(tileForOpening): " + holder->Name() + " " + (next ? next->Name() : std::string()));
  holder->Open(candidate);
  // One subscription serves all of a holder's input places, so it is dropped only when none of
  // them is active any more.
  if (!holder->HasActiveInputPlace())
    holder->UnsubscribeOnAllConditionsMet(
        HexOpeningCondition::AllConditionsMetCallback::Bind(this, &GameManager::HandleHexAllConditionsMet));
  // Both lists are taken again after Open, so that this pass works with the visibility the opened
  // tile has now.
  HexOpeningConditionsActivate(Holders(), GetClosedTiles(), &NotActiveWithNextTile);
  // This only sets a flag that the autosave reads after the frame, so several tiles opened in one
  // frame lead to one save.
  AutoSave::Request(GetScene());
}

bool GameManager::StartNewGame() {
  const std::string scene = engine::ActiveSceneName();
  engine::Log::Info("New game on scene " + scene);
  std::vector<std::string> keys{playerKey};
  // The map is read under the name without "AntiSpill_" and written under the name itself.
  for (const std::string& s : {scene, WithoutAntiSpill(scene)})
    for (const std::string* prefix : {&Constants::OPENED_TILES, &Constants::ALL_HEX_OPENING_CONDITION,
                                      &Constants::RESOURCE_MACHINES, &Constants::WEAPON_MACHINES, &Constants::NPCS})
      keys.push_back(*prefix + s);
  engine::SettingsStore& store = engine::Prefs();
  engine::StoreTransaction transaction(store);
  for (const std::string& key : keys) {
    // For a scene name without the mark both names are equal, so the map, machine and NPC keys are
    // in the list twice; the second deletion has nothing left to remove.
    store.DeleteKey(key);
    store.DeleteKey(key + ".unreadable");
  }
  if (!transaction.Commit()) {
    engine::Log::Error("New game on scene " + scene + ": the saved game could not be cleared; it is kept");
    return false;
  }
  // Set only once the commit has succeeded. From here on SaveMyGame returns at once, so a pause, a
  // quit or an autosave cannot write the old game back.
  newGameStarted_ = true;
  return true;
}

void GameManager::RequestNewPlanet() {
  engine::Log::Info("New planet requested on scene " + engine::ActiveSceneName());
  // Saved before the flag is raised, because the flag tells the program to leave this level.
  SaveMyGame();
  newPlanetRequested_ = true;
}

void GameManager::SaveMyGame() {
  if (newGameStarted_) return;  // the cleared save stays cleared until the level reloads
  const std::string scene = engine::ActiveSceneName();
  engine::Log::Info("Save my game on scene " + scene);
  // Spans all the parts below, so that a newly opened tile is not stored beside an older
  // inventory.
  engine::StoreTransaction transaction(engine::Prefs());
  SaveMap(scene);
  CraftStationsStore::SaveResourceMachine(GetScene(), scene);
  CraftStationsStore::SaveWeaponMachine(GetScene(), scene);
  NpcStore::SaveNpc(GetScene(), scene);
  SavePlayer();
  transaction.Commit();
}

void GameManager::SaveMap(const std::string& prefixKeyName) {
  std::vector<HexOpeningConditionState> holders;
  for (const auto& holder : allHexOpeningCondition) {
    if (!holder) continue;
    // Null for a holder whose object is not itself a hidden tile; such a holder is saved in any
    // case.
    HiddenTile* own = holder->GetComponent<HiddenTile>();
    if (own && !own->Visibility()) continue;  // a holder on a closed tile keeps the scene's state
    holders.push_back(holder->GetState());
  }
  SaveStore::SaveStates(holders, Constants::ALL_HEX_OPENING_CONDITION + prefixKeyName);
  // Only the ids of open tiles are stored, so a tile missing from the list counts as closed.
  // LoadOpenedTiles turns each id back into an open state.
  std::vector<std::string> opened;
  for (const auto& tile : closedTiles)
    if (tile && tile->Visibility()) opened.push_back(tile->GetId());
  SaveStore::SaveStates(opened, Constants::OPENED_TILES + prefixKeyName);
}

void GameManager::SavePlayer() {
  // With no player in the scene the stored record is left as it is, not overwritten with an empty
  // one.
  if (!player) return;
  SaveStore::Write(playerKey, JsonHelper::ToJsonRecord(player->GetState()));
}
