// What every level gets without saying: the shared haptics, the icons and flying copies of every
// resource and tool, the interface root with its HUD and craft menus, and the game manager.
#include "app/LevelBasics.h"

#include <memory>
#include <string>

#include "app/LevelModels.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/Haptics.h"
#include "crafting/MultiCraftButton.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "engine/assets/Assets.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Button.h"
#include "engine/visual/Primitives.h"
#include "engine/visual/Sprite.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "inventory/ResourcesHelper.h"
#include "inventory/SpriteAndTextPopup.h"
#include "opening/ConditionView.h"
#include "opening/GroupConditionView.h"
#include "opening/InputPlace.h"
#include "ui/GameUI.h"
#include "ui/InventoryItemView.h"
#include "ui/InventoryResourcesView.h"
#include "ui/InventoryWeaponsView.h"

using engine::SceneObject;
using engine::Template;
using Space = engine::TextLabel::Space;

namespace {

// Tool levels that have icons: one per weapon configuration.
constexpr int kHighestToolLevel = 5;
// Input places measure about this much across in the world, whatever the planet's scale.
constexpr float kInputPlaceSize = 0.6f;

/// Registers a sprite without pixels under `path` (the display draws an icon from the name),
/// unless the assets already hold one there.
void RegisterIcon(const std::string& path) {
  if (engine::Assets::Load<engine::Sprite>(path)) return;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = path;
  engine::Assets::Register<engine::Sprite>(path, sprite);
}

void RegisterAssets() {
  for (ResourceType type : kAllResourceTypes) {
    const std::string name = ResourceTypeName(type);
    RegisterIcon(Constants::Paths::RESOURCE_SPRITES + name);
    const std::string copy = Constants::Paths::RESOURCE_PREFABS + name;
    if (!engine::Assets::Load<Template>(copy))
      engine::Assets::Register<Template>(copy, std::make_shared<const Template>(ResourceCopyTemplate(type)));
  }
  for (WeaponType type : kAllWeaponTypes)
    for (int level = 1; level <= kHighestToolLevel; ++level)
      RegisterIcon(Constants::Paths::WEAPON_SPRITES + WeaponTypeName(type) + "_" + std::to_string(level));
  // Answers kept from an earlier level would hide what was just registered.
  ResourcesHelper::ClearCaches();
}

/// A slot of a craft button or HUD strip: a screen text and an image on one object.
SceneObject* Slot(SceneObject& parent, const std::string& name) {
  SceneObject* slot = parent.GetScene().CreateObject(name, &parent.GetTransform());
  slot->AddComponent<engine::TextLabel>("", Space::Screen);
  slot->AddComponent<engine::SpriteRenderer>();
  return slot;
}

MultiCraftButton* CraftButton(SceneObject& parent, const std::string& name) {
  SceneObject* object = parent.GetScene().CreateObject(name, &parent.GetTransform());
  auto* button = object->AddComponent<MultiCraftButton>();
  button->button = object->AddComponent<engine::Button>();
  SceneObject* inputs = parent.GetScene().CreateObject("Inputs", &object->GetTransform());
  SceneObject* outputs = parent.GetScene().CreateObject("Outputs", &object->GetTransform());
  button->input = Slot(*inputs, "Input");
  button->output = Slot(*outputs, "Output");
  return button;
}

Template HudItem() {
  return Template("Item", [](SceneObject& root) {
    auto* item = root.AddComponent<InventoryItemView>();
    item->icon = root.AddComponent<engine::SpriteRenderer>();
    item->valueText = root.AddComponent<engine::TextLabel>("", Space::Screen);
  });
}

template <class View>
Template HudStrip(const char* name) {
  return Template(name, [](SceneObject& root) { root.AddComponent<View>()->itemPrefab = HudItem(); });
}

Template ResourceMenu() {
  return Template("ResourceCraftMenu", [](SceneObject& root) {
    auto* menu = root.AddComponent<ResourceCraftStationMenuView>();
    menu->minimalCraftButton = CraftButton(root, "Minimal");
    menu->maximalCraftButton = CraftButton(root, "Maximal");
  });
}

Template WeaponMenu() {
  return Template("WeaponCraftMenu", [](SceneObject& root) {
    root.AddComponent<WeaponCraftStationMenuView>()->multiCraftButton = CraftButton(root, "Craft");
  });
}

Template ConditionLine() {
  return Template("ConditionLine", [](SceneObject& root) {
    auto* view = root.AddComponent<ConditionView>();
    view->currentValueText = root.AddComponent<engine::TextLabel>();
    SceneObject* target = root.GetScene().CreateObject("Target", &root.GetTransform());
    target->GetTransform().SetLocalPosition({0.3f, 0.0f, 0.0f});
    view->targetValueText = target->AddComponent<engine::TextLabel>();
    view->iconImage = root.AddComponent<engine::SpriteRenderer>();
  });
}

}  // namespace

namespace levelbasics {

Template InputPlaceTemplate() {
  return Template("InputPlace", [](SceneObject& root) {
    root.SetTag(Constants::Tags::INPUT_PLACE);
    SetWorldScale(root, kInputPlaceSize);
    auto* zone = root.AddComponent<engine::SphereCollider>();
    zone->SetRadius(0.5f);
    zone->SetTrigger(true);
    root.AddComponent<InputPlace>();
    engine::Primitives::AddPart(root, "Mark", engine::Primitives::Cylinder(0.5f, 0.05f, 16), {0.95f, 0.9f, 0.6f, 0.8f});
  });
}

Template GroupConditionTemplate() {
  return Template("ConditionGroup", [](SceneObject& root) {
    SetWorldScale(root, 1.0f);
    root.AddComponent<GroupConditionView>()->conditionViewPrefab = ConditionLine();
  });
}

Template PopupTemplate() {
  return Template("Popup", [](SceneObject& root) {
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
  ui->inventoryResourcesViewPrefab = HudStrip<InventoryResourcesView>("Resources");
  ui->inventoryWeaponsViewPrefab = HudStrip<InventoryWeaponsView>("Tools");
  ui->resourceCraftStationMenuViewPrefab = ResourceMenu();
  ui->weaponCraftStationMenuViewPrefab = WeaponMenu();

  auto* manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
  manager->inputPlacePrefab = levelbasics::InputPlaceTemplate();
  manager->simpleGroupConditionView = levelbasics::GroupConditionTemplate();
}
