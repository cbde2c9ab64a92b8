// Builds units (the character, enemies) the way a level places them: a body with physics and
// movement, a model with the unit clips, a hand, trigger zones, bars and effects.
#include "app/UnitBuilders.h"

#include <memory>

#include "combat/Enemy.h"
#include "combat/EnemyInput.h"
#include "combat/TriggerObject.h"
#include "combat/Weapon.h"
#include "combat/WeaponSwitcher.h"
#include "core/Constants.h"
#include "crafting/Progress.h"
#include "engine/anim/Animator.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/time/Routine.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/ParticleEffect.h"
#include "engine/visual/Slider.h"
#include "player/BodyPos.h"
#include "player/Player.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitClips.h"
#include "player/UnitMovementAsTransformVelocity.h"
#include "player/VirtualCameraController.h"

namespace {

// Seconds a death effect stays before it removes itself.
constexpr float kEffectSeconds = 2.0f;

/// Plays the effect on its object when it starts and removes the object a little later.
class PassingEffect : public engine::Component {
 protected:
  // The removal is scheduled even when there is no ParticleEffect to play, so the object does not
  // linger.
  void OnStart() override {
    if (auto* effect = GetComponent<engine::ParticleEffect>()) effect->Play();
    StartRoutine(RemoveLater());
  }

 private:
  // Runs as a routine: it is suspended for kEffectSeconds and then destroys the whole object, this
  // component included.
  engine::Routine RemoveLater() {
    co_await engine::Wait(kEffectSeconds);
    GetScene().Destroy(&Object());
  }
};

// The lambda furnishes the root object it is handed. PassingEffect looks for the ParticleEffect in
// OnStart rather than on being added.
std::shared_ptr<const engine::Template> DeathEffect(const std::string& name) {
  return std::make_shared<engine::Template>(name, [](engine::SceneObject& root) {
    root.AddComponent<engine::ParticleEffect>();
    root.AddComponent<PassingEffect>();
  });
}

}  // namespace

namespace units {

// Builds what the player and enemies share. The model and the locator hang from the root, and the
// hand hangs from the model, so whatever is held follows the model. The returned Unit keeps
// pointers to the parts for BuildCharacter and BuildEnemy to wire up.
Unit BuildUnit(engine::Scene& scene, const std::string& name, const glm::vec3& feet, const glm::vec3& up,
               engine::Transform* parent, float locatorRadius, float bodyRadius) {
  Unit u;
  u.root = scene.CreateObject(name);
  // The root sits one length of `up` above the feet, which for a unit vector is half the capsule's
  // height of 2: feet at (0, 5, 0) with up (0, 1, 0) put it at (0, 6, 0). The rotation turns the
  // local Y axis onto `up`, so units stand upright anywhere on a globe.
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
  // Half a unit ahead along local Z. An enemy's radius of 0.5 covers 0.0 to 1.0 on that axis, the
  // player's 0.6 covers -0.1 to 1.1.
  u.locator->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f});
  auto* zone = u.locator->AddComponent<engine::SphereCollider>();
  zone->SetRadius(locatorRadius);
  zone->SetTrigger(true);
  // Sits on the same object as the trigger sphere; the player and enemies get this component as
  // their locatorTrigger, while the movement gets the object itself.
  u.locatorZone = u.locator->AddComponent<TriggerObject>();
  u.movement = u.root->AddComponent<UnitMovementAsTransformVelocity>();
  u.movement->animator = u.animator;
  u.movement->rb = u.rb;
  u.movement->body = u.model;
  u.movement->locatorTrigger = u.locator;
  return u;
}

// Adds the player's parts to a shared unit. No parent is passed, so the character is not tied to
// any tile.
Character BuildCharacter(engine::Scene& scene, const glm::vec3& feet, const glm::vec3& up, float bodyRadius) {
  Character c;
  c.unit = BuildUnit(scene, "Player", feet, up, nullptr, 0.6f, bodyRadius);
  // Refers into `c`, so the unit has to be stored there before the wiring below.
  Unit& u = c.unit;
  u.root->SetTag(Constants::Tags::PLAYER);
  u.locator->SetTag(Constants::Tags::LOCATOR_PLAYER);
  c.switcher = u.root->AddComponent<WeaponSwitcher>();
  c.switcher->weaponSpawn = u.hand;
  u.root->AddComponent<VirtualCameraController>();
  c.player = u.root->AddComponent<Player>();
  c.player->animator = u.animator;
  c.player->unitAnimatorEvents = u.events;
  c.player->locatorTrigger = u.locatorZone;
  engine::SceneObject* bar = scene.CreateObject("Player bar", &u.root->GetTransform());
  c.bar = bar->AddComponent<engine::HealthBar>();
  c.player->hpBar = c.bar;
  engine::SceneObject* alive = scene.CreateObject("Player alive", &u.root->GetTransform());
  c.alive = alive->AddComponent<engine::ParticleEffect>();
  c.player->aliveEffect = c.alive;
  // A template rather than a scene object: a live one would play and remove itself as soon as it
  // started.
  c.player->deadEffect = DeathEffect("Player dead");
  return c;
}

// Adds an enemy's parts to a shared unit parented to `home`. The parts are created before the
// Enemy fields that point at them are filled in.
Foe BuildEnemy(engine::Scene& scene, engine::SceneObject& home, const glm::vec3& feet, const glm::vec3& up,
               int weaponLevel, float watchRadius, const std::string& name, float bodyRadius) {
  Foe f;
  f.unit = BuildUnit(scene, name, feet, up, &home.GetTransform(), 0.5f, bodyRadius);
  Unit& u = f.unit;
  u.root->SetTag(Constants::Tags::ENEMY);
  u.locator->SetTag(Constants::Tags::LOCATOR_ENEMY);
  // Unlike the locator, this zone gets no forward offset, so it surrounds the enemy and watches
  // behind it as well as ahead.
  engine::SceneObject* watch = scene.CreateObject(name + " watch", &u.root->GetTransform());
  watch->SetTag(Constants::Tags::WATCHER_ENEMY);
  auto* watchZone = watch->AddComponent<engine::SphereCollider>();
  watchZone->SetRadius(watchRadius);
  watchZone->SetTrigger(true);
  auto* watcher = watch->AddComponent<TriggerObject>();
  // Hung from the hand, so the blade's collider moves with the model.
  engine::SceneObject* sword = scene.CreateObject(name + " sword", &u.hand->GetTransform());
  sword->SetTag(Constants::Tags::ENEMY_WEAPON);
  auto* blade = sword->AddComponent<engine::BoxCollider>();
  blade->SetSize(kEnemySwordSize);
  blade->SetCenter(kEnemySwordCenter);
  blade->SetTrigger(true);
  // The blade starts switched off; its collider has to be enabled before it can touch anything.
  blade->SetEnabled(false);
  f.sword = sword->AddComponent<Weapon>();
  f.input = u.root->AddComponent<EnemyInput>();
  f.enemy = u.root->AddComponent<Enemy>();
  f.enemy->input = f.input;
  f.enemy->movement = u.movement;
  f.enemy->watcherTrigger = watcher;
  f.enemy->locatorTrigger = u.locatorZone;
  f.enemy->weapon = f.sword;
  f.enemy->unitAnimatorEvents = u.events;
  f.enemy->weaponLevel = weaponLevel;
  engine::SceneObject* bar = scene.CreateObject(name + " bar", &u.root->GetTransform());
  bar->GetTransform().SetLocalPosition({0.0f, 1.4f, 0.0f});  // above the head
  f.bar = bar->AddComponent<Progress>();
  // The fill is a child of the bar, so it shares the bar's place above the head; Progress reaches
  // it through progressBar.
  f.barSlider = scene.CreateObject(name + " bar fill", &bar->GetTransform())->AddComponent<engine::Slider>();
  f.bar->progressBar = f.barSlider;
  f.enemy->hpBar = f.bar;
  // The alive and hit effects are live children of the enemy and would go with it, whereas the
  // death effect is a template and can be spawned apart from it.
  f.alive = scene.CreateObject(name + " alive", &u.root->GetTransform())->AddComponent<engine::ParticleEffect>();
  f.hit = scene.CreateObject(name + " hit", &u.root->GetTransform())->AddComponent<engine::ParticleEffect>();
  f.enemy->aliveEffect = f.alive;
  f.enemy->hitEffect = f.hit;
  f.enemy->deadEffect = DeathEffect(name + " dead");
  return f;
}

}  // namespace units
