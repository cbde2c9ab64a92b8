// The enemies of a level: each guards the tile it stands on, watching a radius around it.
#include "app/LevelEnemies.h"

#include <memory>
#include <set>
#include <string>

#include "app/LevelPieces.h"
#include "combat/Enemy.h"
#include "combat/EnemyInput.h"
#include "combat/TriggerObject.h"
#include "combat/Weapon.h"
#include "core/Constants.h"
#include "crafting/Progress.h"
#include "engine/anim/Animator.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/visual/ParticleEffect.h"
#include "engine/visual/Slider.h"
#include "planet/Tile.h"
#include "planet/Hexsphere.h"
#include "player/BodyPos.h"
#include "player/PlanetGrav.h"
#include "player/UnitAnimatorEvents.h"
#include "player/UnitClips.h"
#include "player/UnitMovementAsTransformVelocity.h"

namespace {

// The body: a capsule of this height standing with its middle this far above the feet.
constexpr float kBodyHeight = 2.0f;
constexpr float kBodyRadius = 0.3f;
constexpr float kLocatorRadius = 0.5f;
constexpr float kWatchRadius = 3.0f;

engine::SceneObject* Child(engine::Scene& scene, engine::SceneObject& parent, const std::string& name) {
  return scene.CreateObject(parent.Name() + " " + name, &parent.GetTransform());
}

engine::SceneObject* Zone(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                          const std::string& tag, float radius) {
  engine::SceneObject* zone = Child(scene, parent, name);
  zone->SetTag(tag);
  auto* sphere = zone->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(radius);
  sphere->SetTrigger(true);
  return zone;
}

/// An enemy unit standing on `home`, a child of its tile: body and physics, a model with the unit
/// clips and a sword in its hand, a locator zone in front and a watch zone around it.
void BuildEnemy(engine::Scene& scene, Tile& home, const std::string& name, const LevelNode& entry) {
  const glm::vec3 feet = home.FaceCenter();
  const glm::vec3 up = home.GetTransform().Up();
  engine::SceneObject* root = scene.CreateObject(name);
  root->SetTag(Constants::Tags::ENEMY);
  root->GetTransform().SetPositionAndRotation(feet + up * (0.5f * kBodyHeight),
                                             engine::math::FromToRotation({0, 1, 0}, up));
  root->GetTransform().SetParent(&home.GetTransform(), true);
  auto* rb = root->AddComponent<engine::Rigidbody>();
  auto* capsule = root->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(kBodyRadius);
  capsule->SetHeight(kBodyHeight);
  root->AddComponent<BodyPos>();

  engine::SceneObject* model = Child(scene, *root, "model");
  auto* animator = model->AddComponent<engine::Animator>();
  animator->SetController(UnitClips::Controller());
  auto* events = model->AddComponent<UnitAnimatorEvents>();
  engine::SceneObject* hand = Child(scene, *model, "hand");
  hand->GetTransform().SetLocalPosition({0.3f, 0.2f, 0.2f});

  engine::SceneObject* locator = Zone(scene, *root, "locator", Constants::Tags::LOCATOR_ENEMY, kLocatorRadius);
  locator->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f});
  auto* locatorZone = locator->AddComponent<TriggerObject>();
  const auto watchRadius = entry.Optional("watchRadius");
  engine::SceneObject* watch =
      Zone(scene, *root, "watch", Constants::Tags::WATCHER_ENEMY,
           watchRadius ? levelpieces::Positive(*watchRadius, 1000.0f, "a radius") : kWatchRadius);
  auto* watcher = watch->AddComponent<TriggerObject>();

  auto* movement = root->AddComponent<UnitMovementAsTransformVelocity>();
  movement->animator = animator;
  movement->rb = rb;
  movement->body = model;
  movement->locatorTrigger = locator;

  engine::SceneObject* sword = Child(scene, *hand, "sword");
  sword->SetTag(Constants::Tags::ENEMY_WEAPON);
  auto* blade = sword->AddComponent<engine::BoxCollider>();
  blade->SetSize({0.1f, 0.1f, 0.9f});
  blade->SetCenter({0.0f, 0.0f, 0.45f});
  blade->SetTrigger(true);
  blade->SetEnabled(false);

  auto* input = root->AddComponent<EnemyInput>();
  auto* enemy = root->AddComponent<Enemy>();
  enemy->input = input;
  enemy->movement = movement;
  enemy->watcherTrigger = watcher;
  enemy->locatorTrigger = locatorZone;
  enemy->weapon = sword->AddComponent<Weapon>();
  enemy->unitAnimatorEvents = events;
  enemy->weaponLevel = entry["weaponLevel"].Int(1, 1000);
  enemy->fullHP = entry.Int("fullHP", 100, 1, levelpieces::kLargestAmount);
  enemy->reviveTime = entry.Number("reviveTime", 5.0f, 0.0f, 86400.0f);

  engine::SceneObject* bar = Child(scene, *root, "bar");
  bar->GetTransform().SetLocalPosition({0.0f, 0.5f * kBodyHeight + 0.4f, 0.0f});
  auto* hpBar = bar->AddComponent<Progress>();
  hpBar->progressBar = Child(scene, *bar, "fill")->AddComponent<engine::Slider>();
  enemy->hpBar = hpBar;
  enemy->aliveEffect = Child(scene, *root, "alive")->AddComponent<engine::ParticleEffect>();
  enemy->hitEffect = Child(scene, *root, "hit")->AddComponent<engine::ParticleEffect>();
  enemy->deadEffect = std::make_shared<engine::Template>(name + " dead", [](engine::SceneObject& effect) {
    effect.AddComponent<engine::ParticleEffect>();
  });
}

}  // namespace

void BuildLevelEnemies(LevelContext& context, const LevelNode& enemies) {
  // Units are held to the planet by its gravity.
  if (context.planet && !context.planet->GetComponent<PlanetGrav>()) context.planet->Object().AddComponent<PlanetGrav>();
  std::set<std::string> names;
  int index = 0;
  for (const LevelNode& entry : enemies.Items()) {
    entry.Expect({"name", "tile", "weaponLevel", "watchRadius", "fullHP", "reviveTime"});
    std::string name = "Enemy " + std::to_string(index++);
    if (entry.Has("name")) name = levelpieces::UniqueName(entry, names, "enemy");
    else if (!names.insert(name).second) entry.Fail("the name '" + name + "' is used by another enemy");
    BuildEnemy(context.scene, context.TileAt(entry["tile"]), name, entry);
  }
}
