// The built-in player: plays a level only through the character's joystick (and the craft
// menus' buttons, as a finger would), reading the scene to choose errands, routing over the
// tiles, and reporting every opened tile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "app/autoplay/Goal.h"
#include "app/autoplay/PathFollower.h"
#include "engine/controls/Joystick.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tracked.h"

class HiddenTile;
class Planner;
class Player;
class ScientistNpc;
class TileRouter;

class AutoPlayer {
 public:
  using Output = std::function<void(const std::string&)>;

  /// Plays in `scene` from its next frame on, acting at the start of every frame. Call it after
  /// the level is built and before its first frame: a scene without a joystick gets one then, for
  /// the character to pick up when it starts.
  explicit AutoPlayer(engine::Scene& scene);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  /// Where the progress lines go (standard error by default).
  void SetOutput(Output output) { output_ = std::move(output); }

  /// An NPC that ends the game is satisfied.
  bool Won() const { return won_; }
  int OpenedTiles() const;
  int HiddenTiles() const { return static_cast<int>(hidden_.size()); }
  const Goal& CurrentGoal() const { return goal_; }
  /// The tile under the character, as the bot last saw it (-1 before it started).
  int Here() const { return here_; }
  /// The tile walk being followed, for inspection.
  const PathFollower& Path() const { return follower_; }
  TileRouter* Router() const { return router_.get(); }

 private:
  void OnInputPhase();
  bool Setup();
  /// Prints a line per tile opened since the last call; true when there was one.
  bool ReportOpenings();
  void Plan(double now);
  void Route(double now);
  void Act();
  void Steer();
  bool Engaged() const;
  /// Fighting a foe on the character's tile or the next one: walked at straight, not routed.
  bool CloseToFoe() const;
  /// Nothing a player could see has changed for a minute: drop the plan that led here.
  void WatchForStalemate(double now);
  std::string Describe(const Goal& goal) const;
  engine::Joystick* Stick() const;
  glm::vec3 Feet() const;

  engine::Scene& scene_;
  engine::Callback<> phase_;
  Output output_;
  engine::Ref<engine::SceneObject> host_;
  engine::Ref<Player> player_;
  std::unique_ptr<TileRouter> router_;
  std::unique_ptr<Planner> planner_;
  std::vector<engine::Ref<HiddenTile>> hidden_;
  std::vector<bool> wasOpen_;
  std::vector<engine::Ref<ScientistNpc>> scientists_;
  double nextSetup_ = 0.0;
  double refreshAt_ = 0.0;
  std::vector<std::uint8_t> water_;
  std::map<int, double> bannedTiles_;  // tiles the character got stuck on, until when
  bool ready_ = false;
  bool won_ = false;
  bool warnedNoStick_ = false;
  int here_ = -1;
  double nextPlan_ = 0.0;
  Goal goal_;
  PathFollower follower_;
  // Progress watch: the character should get somewhere while it is steered.
  glm::vec3 lastSpot_{0.0f};
  double lastSpotTime_ = 0.0;
  double goalSince_ = 0.0;
  // What the source being worked has yielded: the last count and when it last rose.
  int lastHeld_ = 0;
  double lastGain_ = 0.0;
  // Stalemate watch: health of every unit, the inventory and the opened tiles as last seen.
  std::string lastState_;
  double stateSince_ = 0.0;
};
