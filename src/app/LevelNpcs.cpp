// The NPCs of a level: traders that pay out a resource for what they ask, and scientists whose
// satisfaction wins the game.
#include "app/LevelNpcs.h"

#include <set>
#include <string>

#include "app/LevelFeel.h"
#include "app/LevelModels.h"
#include "app/LevelPieces.h"
#include "core/Constants.h"
#include "engine/anim/Animator.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "opening/ConditionView.h"
#include "opening/GroupConditionView.h"
#include "opening/InputPlace.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"
#include "planet/Tile.h"
#include "ui/GameOverScreen.h"

namespace levelnpcs {

// Builds the people of a level from its "npcs" array and tells whether one of them has won the
// game. BuildLevelNpcs checks each entry's name, kind and members, has CreateNpc assemble what
// both kinds share, and then adds the model and the kind's own data. The line template made here
// is given to each NPC's condition group as the prefab for its lines. LevelWon keeps no state and
// asks the scene's scientists each time.
engine::Template ConditionLineTemplate() {
  return engine::Template("ConditionLine", [](engine::SceneObject& root) {
    root.AddComponent<engine::LabelGroup>();
    auto* view = root.AddComponent<ConditionView>();
    view->currentValueText = root.AddComponent<engine::TextLabel>();
    // The target amount sits on a child object 0.3 units along x, so that it is not drawn over the
    // arrived amount on the root.
    engine::SceneObject* target = root.GetScene().CreateObject("Target", &root.GetTransform());
    target->GetTransform().SetLocalPosition({0.3f, 0.0f, 0.0f});
    view->targetValueText = target->AddComponent<engine::TextLabel>();
    view->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

}  // namespace levelnpcs

namespace {

// Height of the condition group above the NPC's tile, in world units.
constexpr float kGroupHeight = 2.0f;

// `Npc` must offer `animator`, `groupConditionView` and AddCondition. The entry's "tile" and
// "conditions" are required here, and an empty condition list is refused, while the radius falls
// back to one derived from the tile.
template <class Npc>
Npc* CreateNpc(LevelContext& context, const LevelNode& entry, const std::string& name) {
  engine::SceneObject* object = levelpieces::CreateOnTile(context, entry, name);
  object->SetTag(Constants::Tags::NPC);
  auto* npc = object->AddComponent<Npc>();
  npc->animator = object->AddComponent<engine::Animator>();
  object->AddComponent<InputPlace>();
  levelpieces::AddZone(*object, levelpieces::ZoneRadius(entry, context.TileAt(entry["tile"])));
  levelfeel::AddZoneCamera(*object, levelfeel::ReadZoneCamera(entry, true));
  // As a child of the NPC's object, the group keeps its height relative to the NPC wherever the
  // tile puts it.
  engine::SceneObject* group = context.scene.CreateObject(name + " conditions", &object->GetTransform());
  group->GetTransform().SetLocalPosition({0.0f, kGroupHeight, 0.0f});
  auto* view = group->AddComponent<GroupConditionView>();
  view->conditionViewPrefab = levelnpcs::ConditionLineTemplate();
  npc->groupConditionView = view;
  for (const auto& demand : levelpieces::ResourceAmounts(entry["conditions"], "condition"))
    npc->AddCondition(demand.key, demand.value);
  return npc;
}

}  // namespace

void BuildLevelNpcs(LevelContext& context, const LevelNode& npcs) {
  // Local to this call, so names have to be unique among the NPCs only.
  std::set<std::string> names;
  for (const LevelNode& entry : npcs.Items()) {
    const std::string name = levelpieces::UniqueName(entry, names, "NPC");
    // The kind is read before Expect because it decides which members are allowed: a "payout" on a
    // scientist is an unknown member. Index 0 is "trader", so reordering this list would swap the
    // branches.
    if (entry["kind"].Choice({"trader", "scientist"}) == 0) {
      entry.Expect({"name", "kind", "tile", "radius", "conditions", "payout", "camera"});
      const LevelNode payout = entry["payout"];
      payout.Expect({"resource", "amount"});
      auto* trader = CreateNpc<ResourceOutNpc>(context, entry, name);
      AddNpcModel(trader->Object(), NpcModel::Trader);
      trader->outputResourceType = levelpieces::ResourceOf(payout["resource"]);
      // Zero is accepted here, unlike in the conditions, where each amount must be at least 1.
      trader->outputResourceSize = payout["amount"].Int(0, levelpieces::kLargestAmount);
    } else {
      entry.Expect({"name", "kind", "tile", "radius", "conditions", "camera"});
      auto* scientist = CreateNpc<ScientistNpc>(context, entry, name);
      AddNpcModel(scientist->Object(), NpcModel::Scientist);
      // The screen is looked up or made per scientist, so several scientists share one.
      scientist->gameOverScreen = &levelpieces::EnsureGameOverScreen(context.scene);
    }
  }
}

// One completed scientist is enough, and a scene without scientists is never won.
bool LevelWon(const engine::Scene& scene) {
  for (ScientistNpc* scientist : scene.FindAll<ScientistNpc>())
    if (scientist->IsCompleted()) return true;
  return false;
}
