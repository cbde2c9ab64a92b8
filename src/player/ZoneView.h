// The view an NPC or a craft station takes while the character stands in its zone: from behind
// the character, looking past it at the NPC or station, nearer and lower than the character's
// own view. While it is the live view it turns the character's orbit the same way, so the stick
// keeps its sense (up walks toward what is looked at) and the way back to the own view is short.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Camera.h"

class ZoneView : public engine::Component {
 public:
  float distance = 7.0f;  // from the character, world units
  float pitch = 40.0f;    // degrees above the character's ground

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::VirtualCamera> camera_;
};
