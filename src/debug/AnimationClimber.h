// Spawns an effect at the wood or the plank point when the climber's animation clip calls for it.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class AnimationClimber : public engine::Component, public engine::AnimationEventListener {
 public:
  engine::Ref<engine::SceneObject> spawnWoodEffect;
  engine::Ref<engine::SceneObject> spawnPlankEffect;
  engine::Template effect;

  /// The effect at the wood point, unrotated, with no parent.
  void SpawnWoodEffect();
  /// The effect at the plank point, unrotated, with no parent.
  void SpawnPlankEffect();

  /// Clips call the two spawns by name.
  void OnAnimationEvent(const std::string& method) override;

 private:
  void SpawnAt(const engine::Ref<engine::SceneObject>& point);
};
