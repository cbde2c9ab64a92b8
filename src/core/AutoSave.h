// Saves the whole game shortly after progress (a tile opened, an NPC satisfied, a station given
// work) and every few seconds of play, so a crash loses little. The one place saves are started
// from during play; quitting and pausing still save through the game manager itself.
#pragma once

#include <functional>
#include <string>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"

namespace engine {
class Scene;
}

class AutoSave : public engine::Component {
 public:
  static constexpr const char* kPeriodKey = "Settings.autosaveSeconds";
  static constexpr float kDefaultPeriod = 30.0f;
  static constexpr float kShortestPeriod = 1.0f;
  static constexpr float kLongestPeriod = 3600.0f;

  /// Asks the scene's autosave, if it has one, to save at the end of this frame.
  static void Request(engine::Scene& scene);

  /// What a save does (the game manager's whole save); set by whoever builds the level.
  std::function<void()> save;

  void RequestSave() { requested_ = true; }
  /// Seconds of play between saves, from the setting (read at start).
  float Period() const { return period_; }
  /// Game time of the last save this run; negative before the first.
  double LastSaveTime() const { return lastSave_; }
  int SaveCount() const { return saves_; }

  /// The period a stored setting text asks for, or the default (with `problem` set) when it is
  /// not a number of seconds in range.
  static float PeriodFrom(const std::string& text, std::string* problem = nullptr);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  engine::AddOrder addOrder_;
  void SaveNow();

  float period_ = kDefaultPeriod;
  double periodStart_ = 0.0;
  double lastSave_ = -1.0;
  int saves_ = 0;
  bool requested_ = false;
};
