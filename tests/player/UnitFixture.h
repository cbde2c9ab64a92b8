// Builds units (the character, enemies) the way a level does: a body with physics and movement,
// a model with the unit clips, a hand, and trigger zones.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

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

struct Unit {
  engine::SceneObject* root = nullptr;
  engine::SceneObject* model = nullptr;
  engine::SceneObject* hand = nullptr;
  engine::SceneObject* locator = nullptr;
  engine::Rigidbody* rb = nullptr;
  engine::CapsuleCollider* capsule = nullptr;
  UnitMovementAsTransformVelocity* movement = nullptr;
  engine::Animator* animator = nullptr;
  UnitAnimatorEvents* events = nullptr;
  TriggerObject* locatorZone = nullptr;
};

/// A unit standing with its feet at `feet` (origin one unit above them, up = +y). Call inside
/// Scene::Build so the fields are in place before the creation hooks.
inline Unit BuildUnit(engine::Scene& scene, const std::string& name, const glm::vec3& feet, const glm::vec3& up,
                      engine::Transform* parent = nullptr, float locatorRadius = 0.6f, float bodyRadius = 0.3f) {
  Unit u;
  u.root = scene.CreateObject(name);
  u.root->GetTransform().SetPositionAndRotation(feet + up, engine::math::FromToRotation({0, 1, 0}, up));
  if (parent) u.root->GetTransform().SetParent(parent, true);  // keeps its world size under a scaled tile
  u.rb = u.root->AddComponent<engine::Rigidbody>();
  u.capsule = u.root->AddComponent<engine::CapsuleCollider>();
  u.capsule->SetRadius(bodyRadius);
  u.capsule->SetHeight(2.0f);
  u.root->AddComponent<BodyPos>();
  u.model = scene.CreateObject(name + " model", &u.root->GetTransform());
  u.animator = u.model->AddComponent<engine::Animator>();
  u.animator->SetController(UnitClips::Controller());
  u.events = u.model->AddComponent<UnitAnimatorEvents>();
  u.hand = scene.CreateObject(name + " hand", &u.model->GetTransform());
  u.hand->GetTransform().SetLocalPosition({0.3f, 0.2f, 0.2f});
  u.locator = scene.CreateObject(name + " locator", &u.root->GetTransform());
  u.locator->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f});
  auto* zone = u.locator->AddComponent<engine::SphereCollider>();
  zone->SetRadius(locatorRadius);
  zone->SetTrigger(true);
  u.locatorZone = u.locator->AddComponent<TriggerObject>();
  u.movement = u.root->AddComponent<UnitMovementAsTransformVelocity>();
  u.movement->animator = u.animator;
  u.movement->rb = u.rb;
  u.movement->body = u.model;
  u.movement->locatorTrigger = u.locator;
  return u;
}

struct Character {
  Unit unit;
  Player* player = nullptr;
  engine::HealthBar* bar = nullptr;
  engine::ParticleEffect* alive = nullptr;
  WeaponSwitcher* switcher = nullptr;
  int deadEffects = 0;
};

/// The character with its switcher, camera controller, bar and effects; tagged "Player".
inline std::unique_ptr<Character> BuildCharacter(engine::Scene& scene, const glm::vec3& feet,
                                                 const glm::vec3& up = {0, 1, 0}) {
  auto c = std::make_unique<Character>();
  c->unit = BuildUnit(scene, "Player", feet, up);
  Unit& u = c->unit;
  u.root->SetTag(Constants::Tags::PLAYER);
  u.locator->SetTag(Constants::Tags::LOCATOR_PLAYER);
  c->switcher = u.root->AddComponent<WeaponSwitcher>();
  c->switcher->weaponSpawn = u.hand;
  u.root->AddComponent<VirtualCameraController>();
  c->player = u.root->AddComponent<Player>();
  c->player->animator = u.animator;
  c->player->unitAnimatorEvents = u.events;
  c->player->locatorTrigger = u.locatorZone;
  engine::SceneObject* bar = scene.CreateObject("Player bar", &u.root->GetTransform());
  c->bar = bar->AddComponent<engine::HealthBar>();
  c->player->hpBar = c->bar;
  engine::SceneObject* alive = scene.CreateObject("Player alive", &u.root->GetTransform());
  c->alive = alive->AddComponent<engine::ParticleEffect>();
  c->player->aliveEffect = c->alive;
  int* counter = &c->deadEffects;
  c->player->deadEffect = std::make_shared<engine::Template>("dead", [counter](engine::SceneObject&) { ++*counter; });
  return c;
}

struct Foe {
  Unit unit;
  Enemy* enemy = nullptr;
  EnemyInput* input = nullptr;
  Weapon* sword = nullptr;
  Progress* bar = nullptr;
  engine::Slider* barSlider = nullptr;
  engine::ParticleEffect* alive = nullptr;
  engine::ParticleEffect* hit = nullptr;
  int deadEffects = 0;
};

/// An enemy standing on `home` (its parent) with a watch zone of `watchRadius` around it and a
/// locator zone in front; its sword sits in the hand, hit window closed.
inline std::unique_ptr<Foe> BuildEnemy(engine::Scene& scene, engine::SceneObject& home, const glm::vec3& feet,
                                       const glm::vec3& up, int weaponLevel, float watchRadius = 3.0f) {
  auto f = std::make_unique<Foe>();
  f->unit = BuildUnit(scene, "Enemy", feet, up, &home.GetTransform(), 0.5f);
  Unit& u = f->unit;
  u.root->SetTag(Constants::Tags::ENEMY);
  u.locator->SetTag(Constants::Tags::LOCATOR_ENEMY);
  engine::SceneObject* watch = scene.CreateObject("Enemy watch", &u.root->GetTransform());
  watch->SetTag(Constants::Tags::WATCHER_ENEMY);
  auto* watchZone = watch->AddComponent<engine::SphereCollider>();
  watchZone->SetRadius(watchRadius);
  watchZone->SetTrigger(true);
  auto* watcher = watch->AddComponent<TriggerObject>();
  engine::SceneObject* sword = scene.CreateObject("Enemy sword", &u.hand->GetTransform());
  sword->SetTag(Constants::Tags::ENEMY_WEAPON);
  auto* blade = sword->AddComponent<engine::BoxCollider>();
  blade->SetSize({0.1f, 0.1f, 0.9f});
  blade->SetCenter({0.0f, 0.0f, 0.45f});
  blade->SetTrigger(true);
  blade->SetEnabled(false);
  f->sword = sword->AddComponent<Weapon>();
  f->input = u.root->AddComponent<EnemyInput>();
  f->enemy = u.root->AddComponent<Enemy>();
  f->enemy->input = f->input;
  f->enemy->movement = u.movement;
  f->enemy->watcherTrigger = watcher;
  f->enemy->locatorTrigger = u.locatorZone;
  f->enemy->weapon = f->sword;
  f->enemy->unitAnimatorEvents = u.events;
  f->enemy->weaponLevel = weaponLevel;
  engine::SceneObject* bar = scene.CreateObject("Enemy bar", &u.root->GetTransform());
  f->bar = bar->AddComponent<Progress>();
  f->barSlider = scene.CreateObject("Enemy bar fill", &bar->GetTransform())->AddComponent<engine::Slider>();
  f->bar->progressBar = f->barSlider;
  f->enemy->hpBar = f->bar;
  f->alive = scene.CreateObject("Enemy alive", &u.root->GetTransform())->AddComponent<engine::ParticleEffect>();
  f->hit = scene.CreateObject("Enemy hit", &u.root->GetTransform())->AddComponent<engine::ParticleEffect>();
  f->enemy->aliveEffect = f->alive;
  f->enemy->hitEffect = f->hit;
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
