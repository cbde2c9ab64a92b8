// The level's units with counters on their death effects, and the small worlds they are tested in.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "app/UnitBuilders.h"
#include "combat/Enemy.h"
#include "combat/EnemyInput.h"
#include "combat/TriggerObject.h"
#include "combat/Weapon.h"
#include "combat/WeaponSwitcher.h"
#include "core/Constants.h"
#include "core/Haptics.h"
#include "crafting/Progress.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/services/HapticsService.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/ParticleEffect.h"
#include "player/BodyPos.h"
#include "player/PlanetGrav.h"
#include "player/Player.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitClips.h"
#include "player/UnitMovementAsTransformVelocity.h"
#include "player/VirtualCameraController.h"

namespace unitfixture {

using units::BuildUnit;
using units::Unit;

/// The level's character, whose death effects the test counts.
struct Character : units::Character {
  int deadEffects = 0;
};

/// The character with its switcher, camera controller, bar and effects; tagged "Player".
inline std::unique_ptr<Character> BuildCharacter(engine::Scene& scene, const glm::vec3& feet,
                                                 const glm::vec3& up = {0, 1, 0}) {
  auto c = std::make_unique<Character>();
  static_cast<units::Character&>(*c) = units::BuildCharacter(scene, feet, up);
  int* counter = &c->deadEffects;
  c->player->deadEffect = std::make_shared<engine::Template>("dead", [counter](engine::SceneObject&) { ++*counter; });
  return c;
}

/// The level's enemy, whose death effects the test counts.
struct Foe : units::Foe {
  int deadEffects = 0;
};

/// An enemy standing on `home` (its parent) with a watch zone of `watchRadius` around it and a
/// locator zone in front; its sword sits in the hand, hit window closed.
inline std::unique_ptr<Foe> BuildEnemy(engine::Scene& scene, engine::SceneObject& home, const glm::vec3& feet,
                                       const glm::vec3& up, int weaponLevel, float watchRadius = 3.0f) {
  auto f = std::make_unique<Foe>();
  static_cast<units::Foe&>(*f) = units::BuildEnemy(scene, home, feet, up, weaponLevel, watchRadius);
  int* counter = &f->deadEffects;
  f->enemy->deadEffect = std::make_shared<engine::Template>("dead", [counter](engine::SceneObject&) { ++*counter; });
  return f;
}

/// The shared haptics component, reading into a recording device.
struct HapticsProbe {
  engine::NoHaptics device;
  HapticsProbe() { engine::HapticsService::SetCurrent(&device); }
  ~HapticsProbe() { engine::HapticsService::SetCurrent(nullptr); }
};

/// Weapon configs come from the game's own assets folder.
struct GameAssets {
  std::string previous = engine::Assets::Root();
  GameAssets() {
    engine::Assets::Clear();
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  }
  ~GameAssets() {
    engine::Assets::Clear();
    engine::Assets::SetRoot(previous);
  }
};

/// Advances the scene in 0.02 s frames (one physics step each) for `seconds`.
inline void Advance(engine::Scene& scene, double seconds) {
  const int frames = static_cast<int>(seconds / 0.02 + 0.5);
  for (int i = 0; i < frames; ++i) scene.Frame(0.02f);
}

/// Flat ground on the Tiles layer and a far planet centre below it, so "up" is +y everywhere near.
inline void BuildFlatWorld(engine::Scene& scene) {
  engine::SceneObject* planet = scene.CreateObject("Planet");
  planet->SetTag(Constants::Tags::PLANET);
  planet->GetTransform().SetPosition({0.0f, -10000.0f, 0.0f});
  planet->AddComponent<PlanetGrav>();
  engine::SceneObject* ground = scene.CreateObject("Ground");
  ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
  ground->AddComponent<engine::BoxCollider>()->SetSize({60.0f, 1.0f, 60.0f});
  scene.CreateObject("Haptics")->AddComponent<Haptics>();
}

}  // namespace unitfixture
