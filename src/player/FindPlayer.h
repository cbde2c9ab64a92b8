// Points the virtual camera on its object at the player once the player exists.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Camera.h"

class FindPlayer : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> vc;
  engine::Ref<engine::SceneObject> player;
  bool isFounded = false;

 protected:
  void OnStart() override;
  void OnFrame() override;
};
