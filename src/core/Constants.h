// Shared constant texts: scene tags, physics layers, resource paths, animation parameters and
// the settings keys of the save.
#pragma once

#include <cstdint>
#include <string>

struct Constants {
  // Settings keys; all but PLAYER are followed by the scene name.
  inline static const std::string PLAYER = "player";
  inline static const std::string RESOURCE_MACHINES = "resource_machines";
  inline static const std::string WEAPON_MACHINES = "weapon_machines";
  inline static const std::string NPCS = "npcs";
  inline static const std::string ALL_HEX_OPENING_CONDITION = "allHexOpeningCondition";
  inline static const std::string OPENED_TILES = "openedTiles";
  /// What a scene-keyed key holds when nothing is stored.
  inline static const std::string EMPTY_JSON = "{}";
  /// Stored times count ticks of 100 ns.
  static constexpr std::int64_t TICKS_IN_SECOND = 10000000;

  struct Tags {
    inline static const std::string PLAYER = "Player";
    inline static const std::string LOCATOR_PLAYER = "LocatorPlayer";
    inline static const std::string INPUT_PLACE = "InputPlace";
    inline static const std::string NPC = "NPC";
    inline static const std::string ENEMY = "Enemy";
    inline static const std::string WATCHER_ENEMY = "WatcherEnemy";
    inline static const std::string LOCATOR_ENEMY = "LocatorEnemy";
    inline static const std::string ENEMY_WEAPON = "EnemyWeapon";
    inline static const std::string WEAPON = "Weapon";
    inline static const std::string RESOURCE = "Resource";
    inline static const std::string CRAFT_STATION = "CraftStation";
    inline static const std::string WATER = "Water";
    /// The object that carries the planet's gravity.
    inline static const std::string PLANET = "Planet";
  };

  struct Layers {
    inline static const std::string PICES = "Pices";
    inline static const std::string TILES = "Tiles";
    inline static const std::string WATCHER_ENEMY_LAYER = "WatcherEnemyLayer";
    inline static const std::string ENEMY_LAYER = "EnemyLayer";
  };

  struct Paths {
    inline static const std::string WEAPON_CONFIGS = "Configs/Weapons";
    inline static const std::string RESOURCE_SPRITES = "Sprites/Resources/";
    inline static const std::string WEAPON_SPRITES = "Sprites/Weapons/";
    inline static const std::string RESOURCE_PREFABS = "Prefabs/Resources_min/";
    inline static const std::string WEAPON_PREFABS = "Prefabs/Weapons_min/";
  };

  struct Animation {
    inline static const std::string ATTACK = "Attack";
    inline static const std::string FORWARD = "Forward";
    inline static const std::string SWIM = "Swim";
    inline static const std::string TURN = "Turn";
    inline static const std::string PROCESSING = "Processing";
    inline static const std::string GET_HIT = "GetHit";
    inline static const std::string SPEED_PROCESS = "SpeedProcess";
  };
};
