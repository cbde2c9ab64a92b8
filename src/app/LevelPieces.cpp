// Reading and placing what the world sections of a level share.
#include "app/LevelPieces.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Button.h"
#include "planet/Tile.h"
#include "ui/GameOverScreen.h"
#include "ui/hud/HudTemplates.h"
#include "analytics/AnalyticsTimerService.h"
#include "app/LevelOpening.h"
#include "core/GameManager.h"
#include "engine/time/Time.h"

namespace levelpieces {

namespace {

// Supplies the helpers that the level builders share: reading kinds, amounts and names, putting
// objects on tiles, sizing their zones and providing the game-over screen. The readers take a
// LevelNode and report bad input through its Fail, so errors carry the place in the file. The name
// lists follow the order of the arrays of kinds, which lets an index found in one be used in the
// other.
std::vector<std::string> ResourceNames() {
  std::vector<std::string> names;
  for (ResourceType type : kAllResourceTypes) names.push_back(ResourceTypeName(type));
  return names;
}

std::vector<std::string> WeaponNames() {
  std::vector<std::string> names;
  for (WeaponType type : kAllWeaponTypes) names.push_back(WeaponTypeName(type));
  return names;
}

}  // namespace

ResourceType ResourceOf(const LevelNode& node) {
  // Built on the first call and kept. Entry i is the name of kAllResourceTypes[i], so the index
  // from Choice selects the matching kind directly.
  static const std::vector<std::string> names = ResourceNames();
  return kAllResourceTypes[static_cast<std::size_t>(node.Choice(names))];
}

WeaponType WeaponOf(const LevelNode& node) {
  static const std::vector<std::string> names = WeaponNames();
  return kAllWeaponTypes[static_cast<std::size_t>(node.Choice(names))];
}

std::vector<Pair<ResourceType, int>> ResourceAmounts(const LevelNode& list, const char* what) {
  std::vector<Pair<ResourceType, int>> amounts;
  for (const LevelNode& entry : list.Items()) {
    entry.Expect({"resource", "amount"});
    const LevelNode kind = entry["resource"];
    const ResourceType type = ResourceOf(kind);
    // Compares with the kinds accepted so far, and fails at the repeated "resource" member and not
    // at the whole entry.
    if (std::any_of(amounts.begin(), amounts.end(), [&](const auto& pair) { return pair.key == type; }))
      kind.Fail(ResourceTypeName(type) + " is listed twice");
    amounts.emplace_back(type, entry["amount"].Int(1, kLargestAmount));
  }
  // `what` only completes the message, as in "expected at least one condition".
  if (amounts.empty()) list.Fail(std::string("expected at least one ") + what);
  return amounts;
}

std::string UniqueName(const LevelNode& entry, std::set<std::string>& taken, const char* kind) {
  const LevelNode node = entry["name"];
  std::string name = node.Text();
  if (name.empty()) node.Fail("the name is empty");
  // insert both tests and records the name. How far uniqueness reaches depends on the set the
  // caller passes; `kind` is used for the wording alone.
  if (!taken.insert(name).second) node.Fail("the name '" + name + "' is used by another " + kind);
  return name;
}

engine::SceneObject* CreateOnTile(LevelContext& context, const LevelNode& entry, const std::string& name) {
  // Resolved before the object is created, so a bad tile index leaves no stray object in the
  // scene.
  Tile& tile = context.TileAt(entry["tile"]);
  engine::SceneObject* object = context.scene.CreateObject(name);
  tile.placeObject(object);
  return object;
}

// Uses the nearest neighbour: with neighbours 1.6 and 1.2 units away the result is 0.6. Empty
// neighbour references are skipped, and if none is left the untouched starting value selects 0.5.
float TileRadius(const Tile& tile) {
  const glm::vec3 middle = tile.FaceCenter();
  float nearest = std::numeric_limits<float>::max();
  for (const auto& neighbour : tile.neighborTiles)
    if (const Tile* other = neighbour.Get()) nearest = std::min(nearest, glm::distance(middle, other->FaceCenter()));
  return nearest == std::numeric_limits<float>::max() ? 0.5f : 0.5f * nearest;
}

float Positive(const LevelNode& node, float max, const char* what) {
  const float value = node.Number(0.0f, max);
  // Number accepts its lower bound, so 0 arrives here and is refused, as is a tiny value like
  // 1e-60 that becomes 0 as a float. Negative numbers already fail in Number.
  if (value <= 0.0f) node.Fail(std::string("expected ") + what + " above 0, found " + node.Json().dump());
  return value;
}

float ZoneRadius(const LevelNode& entry, const Tile& tile) {
  // A given radius must be above 0 and at most 1000; the tile is measured only when there is none.
  if (auto radius = entry.Optional("radius")) return Positive(*radius, 1000.0f, "a radius");
  return TileRadius(tile);
}

void AddZone(engine::SceneObject& object, float radius) {
  auto* zone = object.AddComponent<engine::SphereCollider>();
  zone->SetRadius(radius);
  zone->SetTrigger(true);
}

GameOverScreen& EnsureGameOverScreen(engine::Scene& scene) {
  // A screen that already exists is returned as it is: its summary and subscriptions are set only
  // below, for a new one, so repeated calls do not subscribe twice.
  for (engine::SceneObject* object : scene.AllObjects())
    if (auto* existing = object->GetComponent<GameOverScreen>()) return *existing;
  engine::SceneObject* root = scene.Instantiate(HudTemplates::GameOver());
  auto* gameOver = root->GetComponent<GameOverScreen>();
  // The lambdas keep this pointer, so the scene must still exist whenever one of them runs.
  engine::Scene* in = &scene;
  // Evaluated when the summary is asked for, so time and tile count are those of that moment.
  // Without a timer service the engine's game time is used.
  gameOver->summary = [in] {
    const AnalyticsTimerService* timer = AnalyticsTimerService::Instance();
    return GameOverScreen::Summary{timer ? timer->TotalTime() : engine::Time::GameTime(), OpenedTileCount(*in)};
  };
  gameOver->OnNewGameConfirmed.Subscribe(engine::Callback<>([in] {
    // The manager is looked up at the time of the event, so it need not exist yet when the screen
    // is made; if there is none, nothing happens.
    if (GameManager* manager = in->FindFirst<GameManager>()) manager->StartNewGame();
  }));
  gameOver->OnNewPlanet.Subscribe(engine::Callback<>([in] {
    if (GameManager* manager = in->FindFirst<GameManager>()) manager->RequestNewPlanet();
  }));
  return *gameOver;
}

}  // namespace levelpieces
