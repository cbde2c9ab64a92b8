// Chooses what the built-in player does next from what the scene shows: the first demander it
// can further, and for what it lacks a source its tool can work, a machine that makes it, a tool
// upgrade or an NPC that pays it out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <glm/vec3.hpp>

#include "app/autoplay/Goal.h"
#include "core/Pair.h"
#include "core/ResourceType.h"
#include "core/WeaponType.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tracked.h"

class ANpc;
class Enemy;
class Demanding;
class HexOpeningCondition;
class Player;
class ResourceController;
class ResourceCraftMachine;
class ResourceOutNpc;
class WeaponCraftMachine;
class TileRouter;

class Planner {
 public:
  /// What the character holds, read from its inventory's record (reading never adds a holder).
  struct Holdings {
    std::array<int, 9> resources{};
    std::array<int, 3> tools{};
    int& operator[](ResourceType type) { return resources[static_cast<std::size_t>(type)]; }
    int operator[](ResourceType type) const { return resources[static_cast<std::size_t>(type)]; }
    int Tool(WeaponType type) const { return tools[static_cast<std::size_t>(type)]; }
  };

  /// A place the character can deliver to: an input place shown by a holder, or an NPC.
  struct Demand {
    engine::SceneObject* standAt = nullptr;
    Demanding* demanding = nullptr;
    ANpc* npc = nullptr;
  };

  Planner(engine::Scene& scene, TileRouter& router);
  ~Planner();

  /// The holders to read shown input places from (found once; closed tiles hide them from lookups).
  void SetHolders(std::vector<engine::Ref<HexOpeningCondition>> holders) { holders_ = std::move(holders); }

  /// Takes a fresh list of the scene's sources, machines, NPCs and enemies (call it when things
  /// may have appeared: at the start and after openings); choices read only active ones of them.
  void Refresh();

  /// The next goal for the character standing on tile `here` at `position`. `previous` is kept
  /// when it is still as good, so equal choices do not flip back and forth.
  Goal Choose(Player& player, int here, const glm::vec3& position, double now, const Goal& previous);

  /// Keeps `target` out of the choices until `until` (game seconds): it could not be reached.
  void Shun(const engine::SceneObject* target, double until) { shunned_[target] = until; }
  /// The scene's enemies as of the last Refresh, active or not.
  const std::vector<engine::Ref<Enemy>>& Enemies() const { return enemies_; }
  bool Shunned(const engine::SceneObject* target, double now) const;

  /// The walkable tile to stand on to reach `target`, and a walk there from `here` exists; -1 if not.
  int ReachableTile(const engine::SceneObject& target, int here);

  /// The open tile `enemy` stands on, at its surface; -1 while it is dead, off the open ground
  /// or sunk below it (the character would have to leave the open tiles to reach it).
  int GroundTile(const Enemy& enemy) const;

  static Holdings Read(Player& player);
  /// The character can beat `enemy` with its sword before it falls itself.
  static bool CanWin(const Holdings& held, int playerHp, const Enemy& enemy);
  /// Tiles to keep off now: `water`, the tiles sources stand on, and the watch zones of the enemies the character cannot beat.
  std::vector<std::uint8_t> AvoidedTiles(Player& player, const std::vector<std::uint8_t>& water) const;
  /// Tiles under the scene's water zones.
  std::vector<std::uint8_t> WaterTiles() const;
  /// The demanders shown now: NPCs whose conditions are all held first, then holders' input
  /// places in holder and candidate order, then the other NPCs.
  std::vector<Demand> Demands(const Holdings& held) const;

 private:
  using Reserved = std::array<int, 9>;

  Goal Further(const Demand& demand, Reserved& reserved, int depth);
  /// A guard to fight now, one the character beats: it attacks the character, or it comes for
  /// the character and has not been beaten yet.
  Goal Fight(Player& player);
  Goal Obtain(ResourceType kind, int amount, Reserved& reserved, int depth);
  Goal FromSource(ResourceType kind, int amount);
  Goal FromMachine(ResourceType kind, int amount, Reserved& reserved, int depth);
  /// How a machine's inputs for `tasks` tasks stand once reserved in `trial`.
  enum class Inputs { Held, Missing, Unobtainable };
  /// Reserves what is held; at the first shortfall `obtain` is the goal that fetches it.
  Inputs ReserveInputs(const std::vector<Pair<ResourceType, int>>& rates, int tasks, Reserved& trial, int depth,
                       Goal& obtain);
  Goal FromUpgrade(ResourceType kind, Reserved& reserved, int depth);
  Goal FromNpc(ResourceType kind, Reserved& reserved, int depth);
  int Pending(ResourceType kind) const;
  bool Usable(const engine::SceneObject& target) const;

  struct Kinds;
  std::unique_ptr<Kinds> kinds_;  // made on the first refresh
  engine::Scene& scene_;
  TileRouter& router_;
  std::vector<engine::Ref<HexOpeningCondition>> holders_;
  std::vector<engine::Ref<Enemy>> enemies_;
  std::vector<engine::Ref<ANpc>> npcs_;
  std::vector<engine::Ref<ResourceOutNpc>> outNpcs_;
  std::vector<engine::Ref<ResourceController>> sources_;
  std::vector<int> sourceTiles_;  // the tile under each source
  std::vector<engine::Ref<ResourceCraftMachine>> resourceMachines_;
  std::vector<engine::Ref<WeaponCraftMachine>> weaponMachines_;
  std::map<const engine::SceneObject*, double> shunned_;
  std::set<const Enemy*> beaten_;  // fallen once: walked up to only when they chase the character
  struct Reach {
    int tile = -1;
    int from = -1;
    double until = 0.0;
  };
  std::map<const engine::SceneObject*, Reach> reach_;
  float reachDistance_ = -1.0f;  // farthest a target may stand from the tile the character stops on
  // Per choice.
  Holdings held_;
  int here_ = -1;
  glm::vec3 position_{0.0f};
  double now_ = 0.0;
  Goal previous_;
};
