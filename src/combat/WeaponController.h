// A box-collider switch that animation clips open and close at marked frames.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class WeaponController : public engine::Component, public engine::AnimationEventListener {
 public:
  engine::Ref<engine::BoxCollider> bc;
  int level = 0;

  void EnableCollider();
  void DisableCollider();
  /// Clips call "EnableCollider" and "DisableCollider" by name.
  void OnAnimationEvent(const std::string& method) override;

 protected:
  void OnStart() override;
};
