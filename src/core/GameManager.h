// Drives a level: restores the map and the player, offers the candidates for opening, opens
// tiles whose conditions are met, and saves everything when the game pauses or quits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"

class HexOpeningCondition;
class HiddenTile;
class InventoryResourcesView;
class InventoryWeaponsView;
class Player;
class TileForOpening;

class GameManager : public engine::Component {
 public:
  engine::Template inputPlacePrefab;
  engine::Template simpleGroupConditionView;
  engine::Ref<InventoryResourcesView> inventoryResourcesView;
  engine::Ref<InventoryWeaponsView> inventoryWeaponsView;
  std::vector<engine::Ref<HexOpeningCondition>> allHexOpeningCondition;
  std::vector<engine::Ref<HiddenTile>> closedTiles;
  engine::Ref<Player> player;
  /// The key of the character's saved record. Hand-made levels share one; a generated planet
  /// keeps its own, so playing it leaves another level's inventory and tools alone.
  std::string playerKey = Constants::PLAYER;

  /// The holder's callback when a candidate's conditions are all met: opens its tile and offers
  /// the candidates that became eligible.
  void HandleHexAllConditionsMet(HexOpeningCondition* holder, TileForOpening* candidate);

  /// The whole save, in one store transaction, as on quit (the autosave's action).
  void SaveGame() { SaveMyGame(); }

  /// Clears this level's saved game (the map, machines, NPCs and the player; settings, analytics
  /// and other levels stay) in one transaction; from then on this scene saves nothing, so it can
  /// be reloaded fresh. False, with an error line and saving left on, when the store refused.
  bool StartNewGame();
  /// True once StartNewGame cleared the save: the level is to be reloaded.
  bool NewGameStarted() const { return newGameStarted_; }

  /// Saves this level and asks for the next generated planet to be played instead.
  void RequestNewPlanet();
  /// True once RequestNewPlanet was called: the program is to make and load a new planet.
  bool NewPlanetRequested() const { return newPlanetRequested_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  using Activation = std::vector<std::pair<HexOpeningCondition*, std::vector<TileForOpening*>>>;
  using Filter = bool (*)(const TileForOpening&);

  void LoadMyGame();
  void SaveMyGame();
  void LoadMap(const std::string& prefixKeyName);
  void LoadOpenedTiles(const std::string& prefixKeyName);
  void LoadOpeningConditions(const std::string& prefixKeyName);
  void SaveMap(const std::string& prefixKeyName);
  void LoadPlayer();
  void SavePlayer();
  void BindingInventory();
  std::vector<HiddenTile*> GetClosedTiles() const;
  bool newGameStarted_ = false;
  bool newPlanetRequested_ = false;
  std::vector<HexOpeningCondition*> Holders() const;
  Activation FindAndActivatedTile(const std::vector<HexOpeningCondition*>& hexOpeningCondition,
                                  const std::vector<HiddenTile*>& hiddenTiles, Filter filter);
  void HexOpeningConditionsActivate(const std::vector<HexOpeningCondition*>& hexOpeningCondition,
                                    const std::vector<HiddenTile*>& hiddenTiles, Filter filter);
};
