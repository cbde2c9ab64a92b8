// Spawns an effect at the wood or the plank point when the climber's animation clip calls for it.
#include "debug/AnimationClimber.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

void AnimationClimber::SpawnWoodEffect() { SpawnAt(spawnWoodEffect); }

void AnimationClimber::SpawnPlankEffect() { SpawnAt(spawnPlankEffect); }

void AnimationClimber::OnAnimationEvent(const std::string& method) {
  if (method == "SpawnWoodEffect") {
    SpawnWoodEffect();
  } else if (method == "SpawnPlankEffect") {
    SpawnPlankEffect();
  }
}

void AnimationClimber::SpawnAt(const engine::Ref<engine::SceneObject>& point) {
  engine::SceneObject* at = point.Get();
  if (!at || !effect.IsValid()) {
    engine::Log::Warning("AnimationClimber: the effect or its spawn point is missing on " + Name());
    return;
  }
  GetScene().Instantiate(effect, at->GetTransform().Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
