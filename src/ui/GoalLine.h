// What the player should do next, as the HUD shows it: one short line and the object the world
// marker stands over. Written by the level's goal chooser; drawn by the display.
#pragma once

#include <string>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class GoalLine : public engine::Component {
 public:
  enum class Kind { None, Gather, Deliver, Craft, Trade, Fight };

  Kind kind = Kind::None;
  std::string text;                         // empty: nothing to show
  engine::Ref<engine::SceneObject> target;  // what the marker points at; may be empty
  bool shown = true;                        // the player's setting

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  engine::AddOrder addOrder_;
};
