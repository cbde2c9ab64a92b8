// The craft machines of a level: resource machines with their one configuration and weapon
// machines with one configuration per upgrade level, each standing on a tile.
#include "app/LevelCrafting.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/LevelFeel.h"
#include "app/LevelModels.h"
#include "app/LevelPieces.h"
#include "combat/WeaponConfig.h"
#include "core/Constants.h"
#include "crafting/CraftStationView.h"
#include "crafting/Progress.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/ResourceCraftStation.h"
#include "crafting/WeaponCraftMachine.h"
#include "crafting/WeaponCraftStation.h"
#include "engine/anim/Animator.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/Slider.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "planet/Tile.h"

namespace levelcrafting {

// The lambda builds the object tree on whatever root it is given, so each view gets its own icon,
// bar and count. The Progress component shares the bar's object with the slider and the text it
// drives, and CraftStationView reaches them through `progress`.
engine::Template StationViewTemplate() {
  return engine::Template("StationView", [](engine::SceneObject& root) {
    root.AddComponent<engine::LabelGroup>();
    auto* view = root.AddComponent<CraftStationView>();
    engine::SceneObject* icon = root.GetScene().CreateObject("Icon", &root.GetTransform());
    view->resourceIcon = icon->AddComponent<engine::SpriteRenderer>();
    engine::SceneObject* bar = root.GetScene().CreateObject("Progress", &root.GetTransform());
    bar->GetTransform().SetLocalPosition({0.0f, -0.3f, 0.0f});
    auto* progress = bar->AddComponent<Progress>();
    progress->progressBar = bar->AddComponent<engine::Slider>();
    progress->countTaskText = bar->AddComponent<engine::TextLabel>();
    view->progress = progress;
  });
}

engine::Template OutputPopupTemplate() {
  return engine::Template("OutputPopup", [](engine::SceneObject& root) {
    root.AddComponent<engine::LabelGroup>();
    root.AddComponent<engine::TextLabel>();
    root.AddComponent<engine::SpriteRenderer>();
  });
}

}  // namespace levelcrafting

namespace {

// Heights above the tile, in world units: pop-ups rise from the first, the view hangs at the second.
constexpr float kPopupHeight = 1.0f;
// The view hangs 0.6 above the pop-ups' starting point, and its bar sits 0.3 below the view's own
// origin, at about 1.3.
constexpr float kViewHeight = 1.6f;

float ProcessingTime(const LevelNode& entry) { return levelpieces::Positive(entry["time"], 86400.0f, "a time"); }

// Keeps the entries in the level's order and does not merge repeats: the same weapon listed twice
// gives two pairs. An empty list is refused, since the machine would then take its input and give
// nothing.
std::vector<Pair<WeaponType, int>> WeaponLevels(const LevelNode& list) {
  std::vector<Pair<WeaponType, int>> levels;
  for (const LevelNode& entry : list.Items()) {
    entry.Expect({"weapon", "level"});
    const WeaponType weapon = levelpieces::WeaponOf(entry["weapon"]);
    const int level = entry["level"].Int(1, 1000);
    // A level nobody can hold would leave the character empty-handed after the upgrade.
    const std::string path = WeaponConfig::PathFor(weapon, level);
    // Loading the configuration here turns a wrong level number into an error at the entry that
    // holds it, while the level is still being built.
    if (!WeaponConfig::Load(path))
      entry["level"].Fail("no weapon configuration " + path + " for " + WeaponTypeName(weapon) + " level " +
                          std::to_string(level));
    levels.emplace_back(weapon, level);
  }
  if (levels.empty()) list.Fail("expected at least one weapon level");
  return levels;
}

/// The body of the station: what its model hangs under and what moves while it works, apart from
/// the station object so the labels above it stay still.
engine::SceneObject* CreateBody(LevelContext& context, engine::SceneObject& station, const levelfeel::Motion& motion) {
  engine::SceneObject* body = context.scene.CreateObject(station.Name() + " body", &station.GetTransform());
  // Without motion the body is still made, because the model hangs under it, but it gets no
  // Animator. CreateStation then finds none on the body and leaves the station unanimated.
  if (!motion.on) return body;
  auto* animator = body->AddComponent<engine::Animator>();
  animator->SetController(StationMotion::Controller(motion.kind));
  // StationMotion sits on the station while the Animator sits on the body, so it is handed both
  // pointers. It must be given the same kind as the controller above, or the two would describe
  // different motions.
  auto* moving = station.AddComponent<StationMotion>();
  moving->animator = animator;
  moving->body = body;
  moving->kind = motion.kind;
  moving->strokes = motion.strokes;
  return body;
}

/// The station object on its tile, tagged for the character, with its anchors, its zone, its
/// moving body and the view it takes while the character stands there.
template <class Station>
Station* CreateStation(LevelContext& context, const LevelNode& entry, const std::string& name,
                       StationMotionKind motion, bool turnsCamera) {
  // Both kinds of machine pass through here before adding their own model and machine component.
  // `motion` and `turnsCamera` are only fallbacks: the entry's "animation" and "camera" members
  // override them.
  engine::SceneObject* object = levelpieces::CreateOnTile(context, entry, name);
  object->SetTag(Constants::Tags::CRAFT_STATION);
  auto* station = object->AddComponent<Station>();
  station->parts = static_cast<float>(entry.Int("parts", 50, 1, 1000));
  // The outputs anchor is a child of the station and not of the body, so pop-ups start from a
  // still point while the body moves.
  engine::SceneObject* spawn = context.scene.CreateObject(name + " outputs", &object->GetTransform());
  spawn->GetTransform().SetLocalPosition({0.0f, kPopupHeight, 0.0f});
  station->spawnPointOutputResource = spawn;
  station->outputResourcePrefab = levelcrafting::OutputPopupTemplate();
  const Tile& tile = context.TileAt(entry["tile"]);
  // The zone's radius is worked out from the entry together with its tile, so the tile is looked
  // up first.
  levelpieces::AddZone(*object, levelpieces::ZoneRadius(entry, tile));
  // The body has to exist before the next line, which takes the station's animator from it.
  engine::SceneObject* body = CreateBody(context, *object, levelfeel::ReadMotion(entry, motion));
  station->animator = body->GetComponent<engine::Animator>();  // none: the station works unanimated
  levelfeel::AddZoneCamera(*object, levelfeel::ReadZoneCamera(entry, turnsCamera));
  return station;
}

/// The body CreateStation made: where the machine's model goes.
engine::SceneObject& BodyOf(engine::SceneObject& station) {
  // Looks among the direct children for the name CreateBody gave: a station "Mill" has its body in
  // "Mill body". The suffix must stay the same in both places; otherwise the station itself is
  // returned and the model would hang on it, outside the part that moves.
  for (engine::Transform* child : station.GetTransform().Children())
    if (child->Object().Name() == station.Name() + " body") return child->Object();
  return station;
}

// An empty child that only marks a place for the view. It hangs on the station, so the labels do
// not swing with the body.
engine::SceneObject* CreateViewPoint(LevelContext& context, engine::SceneObject& station) {
  engine::SceneObject* point = context.scene.CreateObject(station.Name() + " view", &station.GetTransform());
  point->GetTransform().SetLocalPosition({0.0f, kViewHeight, 0.0f});
  return point;
}

// Reads the configuration before creating anything, so an error in "input", "output" or "time" is
// reported before this machine has any object in the scene.
void BuildResourceMachine(LevelContext& context, const LevelNode& entry, const std::string& name) {
  entry.Expect({"name", "kind", "tile", "radius", "parts", "input", "output", "time", "sizeCollectForAnimation",
                "minimumPercentage", "valueOutputResourceByAds", "animation", "camera"});
  // Built as a mutable shared pointer and moved into the machine further down; the outputs must be
  // looked through before that move, as `config` is empty afterwards.
  auto config = std::make_shared<ResourceCraftStationConfig>(
      levelpieces::ResourceAmounts(entry["input"], "input"), levelpieces::ResourceAmounts(entry["output"], "output"),
      ProcessingTime(entry));
  // Resource machines are visited often: their view stays with the character unless the level asks.
  auto* station = CreateStation<ResourceCraftStation>(context, entry, name, StationMotionKind::Press, false);
  engine::SceneObject& object = station->Object();
  bool planks = false;
  // One plank among the outputs is enough for the sawmill model; any other mix gets the kiln. This
  // chooses the model only: the motion stays Press unless "animation" names another, so a sawmill
  // that should saw has to say so.
  for (const auto& out : config->OutputExchangeRate()) planks = planks || out.key == ResourceType::Plank;
  AddMachineModel(BodyOf(object), planks ? MachineModel::Sawmill : MachineModel::Kiln);
  auto* machine = object.AddComponent<ResourceCraftMachine>();
  machine->craftStationConfig = std::move(config);
  machine->craftStation = station;
  machine->interfaceViewPrefab = levelcrafting::StationViewTemplate();
  machine->interfaceViewSpawnPoint = CreateViewPoint(context, object);
  machine->sizeCollectForAnimation = entry.Int("sizeCollectForAnimation", 5, 0, 100);
  // A share from 0 to 1 and not a number out of 100: the default 0.1 is a tenth.
  machine->minimumPercentage = entry.Number("minimumPercentage", 0.1f, 0.0f, 1.0f);
  machine->valueOutputResourceByAds = entry.Int("valueOutputResourceByAds", 0, 0, levelpieces::kLargestAmount);
}

// Unlike a resource machine, it holds a list of configurations, one for each upgrade level, in the
// order the level writes them. Changing that order changes which upgrade comes first. The list is
// read whole before the station is created.
void BuildWeaponMachine(LevelContext& context, const LevelNode& entry, const std::string& name) {
  entry.Expect({"name", "kind", "tile", "radius", "parts", "levels", "sizeCollectForAnimation", "animation", "camera"});
  std::vector<std::shared_ptr<const WeaponCraftStationConfig>> configs;
  // Kept in a variable because both the loop and the refusal of an empty list use it; the error
  // then points at "levels" and not at the whole machine.
  const LevelNode levels = entry["levels"];
  for (const LevelNode& level : levels.Items()) {
    level.Expect({"input", "output", "time"});
    configs.push_back(std::make_shared<WeaponCraftStationConfig>(levelpieces::ResourceAmounts(level["input"], "input"),
                                                                 WeaponLevels(level["output"]), ProcessingTime(level)));
  }
  if (configs.empty()) levels.Fail("a weapon machine needs at least one level");
  // Weapon machines take their own camera view by default, where resource machines do not;
  // "camera": false in the entry turns it off.
  auto* station = CreateStation<WeaponCraftStation>(context, entry, name, StationMotionKind::Hammer, true);
  engine::SceneObject& object = station->Object();
  AddMachineModel(BodyOf(object), MachineModel::Forge);
  auto* machine = object.AddComponent<WeaponCraftMachine>();
  // The machine takes over the list here, so `configs` must not be read after this line.
  machine->craftStationConfigs = std::move(configs);
  machine->craftStation = station;
  machine->interfaceViewPrefab = levelcrafting::StationViewTemplate();
  machine->interfaceViewSpawnPoint = CreateViewPoint(context, object);
  machine->sizeCollectForAnimation = entry.Int("sizeCollectForAnimation", 5, 0, 100);
}

}  // namespace

// One set of names serves both kinds, so a resource machine and a weapon machine cannot share a
// name. The names also label the objects made for each station, such as its body, outputs and
// view.
void BuildLevelCrafting(LevelContext& context, const LevelNode& machines) {
  std::set<std::string> names;
  for (const LevelNode& entry : machines.Items()) {
    const std::string name = levelpieces::UniqueName(entry, names, "craft machine");
    // Choice gives the position in the list, so 0 is "resource" and 1 is "weapon"; reordering the
    // words would swap the builders.
    if (entry["kind"].Choice({"resource", "weapon"}) == 0)
      BuildResourceMachine(context, entry, name);
    else
      BuildWeaponMachine(context, entry, name);
  }
}
