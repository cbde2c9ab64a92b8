// Chooses the goal line from the game's state: the tutorial step first, then the cheapest
// offered tile the player can work towards (deliver what it costs, or fetch what is missing:
// gather, craft, upgrade a tool, trade, beat a guard), then the NPCs still waiting.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "ui/GoalLine.h"

class Player;
class TutorialAnalytics;

class GoalHints : public engine::Component {
 public:
  static constexpr const char* kShownKey = "Settings.goalHints";
  static constexpr double kRefreshSeconds = 0.25;

  struct Goal {
    GoalLine::Kind kind = GoalLine::Kind::None;
    std::string text;
    engine::SceneObject* target = nullptr;
  };

  /// The goal now, for `player` in `scene`.
  static Goal Choose(engine::Scene& scene, Player& player);
  struct Scan;

  /// The line it writes (created on its own object when unset).
  engine::Ref<GoalLine> line;
  /// Put in front of every goal ("Planet 7"): a generated planet shows its seed this way.
  std::string heading;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Refresh();
  static Scan Find(engine::Scene& scene);
  engine::Ref<Player> player_;
  double nextRefresh_ = 0.0;
  engine::Ref<TutorialAnalytics> tutorial_;
  int lastStep_ = -1;
};
