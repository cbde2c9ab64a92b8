// The view an NPC or a craft station takes while the character stands in its zone: nearer and
// lower than the character's own, on the same side of the character as the orbit the player
// steers (so the stick keeps its sense), and turned to the NPC or station.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Camera.h"

class ZoneView : public engine::Component {
 public:
  float distance = 7.0f;  // from the character, world units
  float pitch = 35.0f;    // degrees above the character's ground

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::VirtualCamera> camera_;
};
