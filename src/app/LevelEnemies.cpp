// The enemies of a level: each guards the tile it stands on, watching a radius around it.
#include "app/LevelEnemies.h"

#include <set>

#include <glm/geometric.hpp>
#include <string>

#include "app/LevelFeel.h"
#include "app/LevelModels.h"
#include "app/LevelPieces.h"
#include "app/UnitBuilders.h"
#include "combat/Enemy.h"
#include "engine/math/MathUtil.h"
#include "inventory/ResourceSpawner.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/PlanetGrav.h"

namespace {

constexpr float kWatchRadius = 3.0f;
// What flies off an enemy that is hit when the level names no colour.
constexpr engine::Color kSparks{1.0f, 0.82f, 0.4f, 1.0f};

// How far from the middle of its tile an enemy stands when a source holds the middle, as a share
// of the tile's radius.
constexpr float kBesideSource = 0.6f;

/// Where the enemy of `home` stands and returns to: the tile's middle, or beside the tile's source
/// so the source growing in does not lift the enemy onto it. A child of the tile: it opens with it.
engine::SceneObject& GuardPost(engine::Scene& scene, Tile& home, const std::string& name) {
  if (home.Object().GetComponentsInChildren<ResourceSpawner>(true).empty() || home.neighborTiles.empty())
    return home.Object();
  // Toward the highest neighbour: the back of the tile, out of the way of who comes for the source.
  const Tile* back = nullptr;
  for (const auto& n : home.neighborTiles)
    if (n && (!back || n->ExtrudedHeight > back->ExtrudedHeight)) back = n.Get();
  glm::vec3 at = home.FaceCenter();
  const glm::vec3 up = home.GetTransform().Up();
  const glm::vec3 toward = engine::math::ProjectOnPlane(back->FaceCenter() - at, up);
  if (glm::length(toward) > 0.0f) at += glm::normalize(toward) * levelpieces::TileRadius(home) * kBesideSource;
  engine::SceneObject* post = scene.CreateObject(name + " post");
  post->GetTransform().SetPositionAndRotation(at, engine::math::FromToRotation({0, 1, 0}, up));
  post->GetTransform().SetParent(&home.GetTransform(), true);
  return *post;
}

/// An enemy unit standing on `home`, a child of its post there (or of the tile), with the level's settings.
void BuildEnemy(engine::Scene& scene, Tile& home, const std::string& name, const LevelNode& entry) {
  const auto watchRadius = entry.Optional("watchRadius");
  engine::SceneObject& post = GuardPost(scene, home, name);
  const glm::vec3 feet = &post == &home.Object() ? home.FaceCenter() : post.GetTransform().Position();
  const units::Foe foe = units::BuildEnemy(
      scene, post, feet, home.GetTransform().Up(), entry["weaponLevel"].Int(1, 1000),
      watchRadius ? levelpieces::Positive(*watchRadius, 1000.0f, "a radius") : kWatchRadius, name,
      entry.Number("bodyRadius", units::kWalkerBodyRadius, units::kSmallestBodyRadius, units::kWidestBodyRadius));
  AddEnemyModel(*foe.unit.model, foe.unit.animator, foe.sword);
  foe.enemy->fullHP = entry.Int("fullHP", 100, 1, levelpieces::kLargestAmount);
  foe.enemy->reviveTime = entry.Number("reviveTime", 5.0f, 0.0f, 86400.0f);
  levelfeel::HitLook sparks;
  sparks.color = kSparks;
  levelfeel::ApplyEnemyHit(*foe.enemy, *foe.unit.model, levelfeel::ReadHitEffect(entry, sparks, false));
}

}  // namespace

void BuildLevelEnemies(LevelContext& context, const LevelNode& enemies) {
  // Units are held to the planet by its gravity.
  if (context.planet && !context.planet->GetComponent<PlanetGrav>()) context.planet->Object().AddComponent<PlanetGrav>();
  std::set<std::string> names;
  int index = 0;
  for (const LevelNode& entry : enemies.Items()) {
    entry.Expect({"name", "tile", "weaponLevel", "watchRadius", "fullHP", "reviveTime", "bodyRadius", "hitEffect"});
    std::string name = "Enemy " + std::to_string(index++);
    if (entry.Has("name")) name = levelpieces::UniqueName(entry, names, "enemy");
    else if (!names.insert(name).second) entry.Fail("the name '" + name + "' is used by another enemy");
    BuildEnemy(context.scene, context.TileAt(entry["tile"]), name, entry);
  }
}
