// What every level gets without saying: the shared haptics, the icons and flying copies of every
// resource and tool, the interface root with its HUD and craft menus, and the game manager.
#include "app/LevelBasics.h"

#include <memory>
#include <string>

#include "app/LevelModels.h"
#include "app/LevelNpcs.h"
#include "core/Constants.h"
#include "app/GoalHints.h"
#include "core/AutoSave.h"
#include "core/GameManager.h"
#include "core/Haptics.h"
#include "engine/assets/Assets.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/visual/LabelGroup.h"
#include "engine/visual/Primitives.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/ResourcesHelper.h"
#include "inventory/SpriteAndTextPopup.h"
#include "opening/GroupConditionView.h"
#include "opening/InputPlace.h"
#include "ui/GameUI.h"
#include "ui/hud/HudTemplates.h"
#include "ui/hud/IconSprites.h"

using engine::SceneObject;
using engine::Template;

namespace {

// Input places measure about this much across in the world, whatever the planet's scale.
constexpr float kInputPlaceSize = 0.6f;

void RegisterAssets() {
  IconSprites::Install();  // every icon path without art gets a procedural icon
  for (ResourceType type : kAllResourceTypes) {
    const std::string copy = Constants::Paths::RESOURCE_PREFABS + ResourceTypeName(type);
    if (!engine::Assets::Load<Template>(copy))
      engine::Assets::Register<Template>(copy, std::make_shared<const Template>(ResourceCopyTemplate(type)));
  }
  // Answers kept from an earlier level would hide what was just registered.
  ResourcesHelper::ClearCaches();
}

}  // namespace

namespace levelbasics {

Template InputPlaceTemplate() {
  // Every input place shows the same mark: one mesh, made when the first one is shown.
  auto mark = std::make_shared<std::shared_ptr<engine::Mesh>>();
  return Template("InputPlace", [mark](SceneObject& root) {
    root.SetTag(Constants::Tags::INPUT_PLACE);
    SetWorldScale(root, kInputPlaceSize);
    auto* zone = root.AddComponent<engine::SphereCollider>();
    zone->SetRadius(0.5f);
    zone->SetTrigger(true);
    root.AddComponent<InputPlace>();
    if (!*mark) *mark = engine::Primitives::Cylinder(0.5f, 0.05f, 16);
    engine::Primitives::AddPart(root, "Mark", *mark, {0.95f, 0.9f, 0.6f, 0.8f});
  });
}

Template GroupConditionTemplate() {
  return Template("ConditionGroup", [](SceneObject& root) {
    SetWorldScale(root, 1.0f);
    root.AddComponent<GroupConditionView>()->conditionViewPrefab = levelnpcs::ConditionLineTemplate();
  });
}

Template PopupTemplate() {
  return Template("Popup", [](SceneObject& root) {
    root.AddComponent<engine::LabelGroup>();
    auto* popup = root.AddComponent<SpriteAndTextPopup>();
    popup->resourceText = root.AddComponent<engine::TextLabel>();
    popup->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

}  // namespace levelbasics

void BuildLevelBasics(LevelContext& context) {
  engine::Scene& scene = context.scene;
  RegisterAssets();
  scene.CreateObject("Haptics")->AddComponent<Haptics>();

  SceneObject* canvas = scene.CreateObject("GameUI");
  auto* ui = canvas->AddComponent<GameUI>();
  HudTemplates::Install(*ui);

  auto* manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
  manager->inputPlacePrefab = levelbasics::InputPlaceTemplate();
  manager->simpleGroupConditionView = levelbasics::GroupConditionTemplate();
  scene.CreateObject("Goals")->AddComponent<GoalHints>();
  auto* autosave = manager->Object().AddComponent<AutoSave>();
  engine::Ref<GameManager> saver(manager);
  autosave->save = [saver] {
    if (GameManager* m = saver.Get()) m->SaveGame();
  };
}
