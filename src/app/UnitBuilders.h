// Builds units (the character, enemies) the way a level places them: a body with physics and
// movement, a model with the unit clips, a hand, trigger zones, bars and effects.
#pragma once

#include <glm/vec3.hpp>

#include <string>

#include "engine/scene/Scene.h"

namespace engine {
class Animator;
class CapsuleCollider;
class HealthBar;
class ParticleEffect;
class Rigidbody;
class Slider;
class Transform;
}  // namespace engine
class Enemy;
class EnemyInput;
class Player;
class Progress;
class TriggerObject;
class UnitAnimatorEvents;
class UnitMovementAsTransformVelocity;
class Weapon;
class WeaponSwitcher;

namespace units {

/// Every unit's body: the character climbs a step only when its body is narrower than the 0.1
/// step ray, and enemies share its size so their swings and the character's meet at the same reach.
inline constexpr float kWalkerBodyRadius = 0.08f;
/// The body radii a level may give its units (world units): below the step ray, so they climb.
inline constexpr float kSmallestBodyRadius = 0.02f;
inline constexpr float kWidestBodyRadius = 0.09f;

/// The space an enemy's sword sweeps in one swing, in its hand's frame (the hand sits 0.3 to the
/// unit's right): across the unit's front, from its body to 0.9 ahead.
inline constexpr glm::vec3 kEnemySwordSize{0.7f, 0.3f, 0.9f};
inline constexpr glm::vec3 kEnemySwordCenter{-0.3f, 0.0f, 0.25f};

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

/// A unit standing with its feet at `feet` (origin one unit above them along `up`). Call inside
/// Scene::Build so the fields are in place before the creation hooks.
Unit BuildUnit(engine::Scene& scene, const std::string& name, const glm::vec3& feet, const glm::vec3& up,
               engine::Transform* parent = nullptr, float locatorRadius = 0.6f,
               float bodyRadius = kWalkerBodyRadius);

struct Character {
  Unit unit;
  Player* player = nullptr;
  engine::HealthBar* bar = nullptr;
  engine::ParticleEffect* alive = nullptr;
  WeaponSwitcher* switcher = nullptr;
};

/// The character tagged "Player" with its tool switcher, camera controller, bar and effects.
Character BuildCharacter(engine::Scene& scene, const glm::vec3& feet, const glm::vec3& up = {0, 1, 0},
                         float bodyRadius = kWalkerBodyRadius);

struct Foe {
  Unit unit;
  Enemy* enemy = nullptr;
  EnemyInput* input = nullptr;
  Weapon* sword = nullptr;
  Progress* bar = nullptr;
  engine::Slider* barSlider = nullptr;
  engine::ParticleEffect* alive = nullptr;
  engine::ParticleEffect* hit = nullptr;
};

/// An enemy named `name` standing on `home` (its parent) with a watch zone of `watchRadius` around
/// it and a locator zone in front; its sword sits in the hand, hit window closed.
Foe BuildEnemy(engine::Scene& scene, engine::SceneObject& home, const glm::vec3& feet, const glm::vec3& up,
               int weaponLevel, float watchRadius = 3.0f, const std::string& name = "Enemy",
               float bodyRadius = kWalkerBodyRadius);

}  // namespace units
