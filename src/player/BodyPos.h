// Holds a physics body to the planet: its own gravity off, rotation frozen, pulled every step.
#pragma once

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "player/PlanetGrav.h"

class BodyPos : public engine::Component {
 public:
  engine::Ref<PlanetGrav> planet;
  engine::Ref<engine::Rigidbody> rigidbody;

 protected:
  void OnCreate() override;
  void OnPhysicsStep() override;
};
