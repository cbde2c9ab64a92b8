// The resource sources of a level: trees, rocks, gems, cacti and ore on tiles, there from the
// start or appearing when their hidden tile opens.
#include "app/LevelSources.h"

#include <map>
#include <string>

#include "app/LevelBasics.h"
#include "app/LevelFeel.h"
#include "app/LevelModels.h"
#include "app/LevelPieces.h"
#include "core/Constants.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "inventory/ResourceController.h"
#include "inventory/ResourceSpawner.h"
#include "opening/HiddenTile.h"
#include "planet/Tile.h"

namespace {

// The words a "model" member may hold. The result of Choice over this list is cast straight to
// SourceModel, so the order has to follow that enum.
const char* const kModelNames[] = {"tree", "rock", "gem", "cactus", "iron"};
// Indexed by the SourceModel value, so it must stay in step with the list above: "cactus" and
// "Cactus" both sit at position 3.
const char* const kSourceNames[] = {"Tree", "Rock", "Gem", "Cactus", "Ore"};

// What one entry asks for, gathered before its spawner is built. The level and replenishmentTime
// set here double as the fallbacks when an entry leaves them out.
struct SourceSettings {
  ResourceType type = ResourceType::Wood;
  SourceModel model = SourceModel::Tree;
  float capacity = 100.0f;
  int level = 1;
  int replenishmentTime = 5;
  levelfeel::Haptic haptic;
  levelfeel::HitLook hit;
};

engine::Template SourceTemplate(const SourceSettings& s) {
  // The lambda keeps its own copy of the settings. A capture by reference would dangle, since they
  // live for one turn of the loop in BuildLevelSources and a hidden tile spawns its source later.
  return engine::Template(kSourceNames[static_cast<int>(s.model)], [s](engine::SceneObject& root) {
    root.SetTag(Constants::Tags::RESOURCE);
    auto* source = root.AddComponent<ResourceController>();
    source->resourceType = s.type;
    source->capacity = s.capacity;
    source->level = s.level;
    source->replenishmentTime = s.replenishmentTime;
    source->amplitude = s.haptic.amplitude;
    source->freq = s.haptic.freq;
    source->duration = s.haptic.duration;
    levelfeel::ApplySourceHit(*source, s.hit);
    const glm::vec3 size = SourceVolume(s.model);
    source->volume = root.AddComponent<engine::BoxCollider>();
    source->volume->SetSize(size);
    // Raised by half the height so that the box stands on the root's origin: a height of 2 puts
    // the centre at 1.
    source->volume->SetCenter({0.0f, size.y * 0.5f, 0.0f});
    source->fullModel = AddSourceModel(root, s.model, s.type);
    for (PiceController* group : AddSourcePieces(root, s.model, s.type)) source->pices.emplace_back(group);
    source->holderTextPrefab = levelbasics::PopupTemplate();
  });
}

}  // namespace

void BuildLevelSources(LevelContext& context, const LevelNode& sources) {
  // Keyed by tile, with the path of the entry that took it, so a second source on the same tile
  // fails with a message naming the first.
  std::map<const Tile*, std::string> placed;
  for (const LevelNode& entry : sources.Items()) {
    entry.Expect({"tile", "resource", "model", "capacity", "level", "replenishmentTime", "haptic", "hitEffect"});
    const LevelNode index = entry["tile"];
    Tile& tile = context.TileAt(index);
    if (auto [at, added] = placed.emplace(&tile, entry.Path()); !added)
      index.Fail("tile " + std::to_string(index.Json().get<int>()) + " already holds the source " + at->second);
    SourceSettings s;
    s.type = levelpieces::ResourceOf(entry["resource"]);
    // The resource picks a model first and a "model" member then overrides it, so the type has to
    // be read before this.
    s.model = DefaultSourceModel(s.type);
    if (auto model = entry.Optional("model"))
      s.model = static_cast<SourceModel>(model->Choice({std::begin(kModelNames), std::end(kModelNames)}));
    // Hits take whole units: a fractional rest would be a stock that yields "+0" for ever.
    s.capacity = static_cast<float>(entry.Int("capacity", 100, 1, 1000000));
    s.level = entry.Int("level", s.level, 0, 1000);
    s.replenishmentTime = entry.Int("replenishmentTime", s.replenishmentTime, 0, 86400);
    s.haptic = levelfeel::ReadHaptic(entry);
    levelfeel::HitLook chips;
    chips.color = ResourceColor(s.type);
    s.hit = levelfeel::ReadHitEffect(entry, chips, true);

    engine::SceneObject* object = context.scene.CreateObject(std::string(kSourceNames[static_cast<int>(s.model)]) +
                                                             " spawner " + tile.Object().Name());
    tile.placeObject(object);
    auto* spawner = object->AddComponent<ResourceSpawner>();
    spawner->resource = SourceTemplate(s);
    spawner->isResource = true;
    // A hidden tile spawns its sources when it opens.
    spawner->initOnStart = tile.GetComponent<HiddenTile>() == nullptr;
  }
}
