// Ready-made templates of the screen views (on the interface layer), for levels and tests.
#include "ui/hud/HudTemplates.h"

#include "crafting/MultiCraftButton.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "debug/FPSMonitoring.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Button.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "ui/GameOverScreen.h"
#include "ui/GameUI.h"

using engine::SceneObject;
using engine::Template;
using engine::TextLabel;

namespace {

// Builds the interface's object trees, each wrapped in a Template whose function receives a root
// object and fills it in. The helpers up here make named children, screen-space labels, slots and
// craft buttons. The builders below combine them and store the resulting pointers in the view
// component on the root, so a view finds its parts by field and not by name. Install hands four of
// these templates to a GameUI.
SceneObject& Child(SceneObject& parent, const std::string& name) {
  return *parent.GetScene().CreateObject(name, &parent.GetTransform());
}

TextLabel* ScreenText(SceneObject& object, const std::string& text, float size) {
  auto* label = object.AddComponent<TextLabel>(text, TextLabel::Space::Screen);
  label->SetFontSize(size);
  return label;
}

/// A slot of a craft button: an amount beside an icon.
SceneObject& Slot(SceneObject& parent, const std::string& name) {
  // The label starts at "0" and the renderer has no sprite, so the slot is a blank for its user to
  // fill. The text size of 26 equals GameHud::kSlotText.
  SceneObject& slot = Child(parent, name);
  ScreenText(slot, "0", 26.0f);
  slot.AddComponent<engine::SpriteRenderer>();
  return slot;
}

// The craft component and the engine button sit on the same object, while the slots go one level
// deeper under two group objects. For "Minimal" this gives Minimal/Inputs/Input and
// Minimal/Outputs/Output.
MultiCraftButton* CraftButtonUnder(SceneObject& parent, const std::string& name) {
  SceneObject& object = Child(parent, name);
  auto* button = object.AddComponent<MultiCraftButton>();
  button->button = object.AddComponent<engine::Button>();
  SceneObject& inputs = Child(object, "Inputs");
  SceneObject& outputs = Child(object, "Outputs");
  // Points at the slot inside the group, not at the group "Inputs" itself. The scene creates the
  // object, so its address stays usable after this function returns.
  button->input = &Slot(inputs, "Input");
  button->output = &Slot(outputs, "Output");
  return button;
}

}  // namespace

Template HudTemplates::InventoryItem() {
  return Template("InventoryItem", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    auto* item = root.AddComponent<InventoryItemView>();
    item->icon = root.AddComponent<engine::SpriteRenderer>();
    item->valueText = ScreenText(root, "0", 28.0f);
  });
}

Template HudTemplates::InventoryResources() {
  return Template("InventoryResources", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    // The view gets the item template, not finished items; no item object is made at this point.
    root.AddComponent<InventoryResourcesView>()->itemPrefab = InventoryItem();
  });
}

Template HudTemplates::InventoryWeapons() {
  return Template("InventoryWeapons", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    root.AddComponent<InventoryWeaponsView>()->itemPrefab = InventoryItem();
  });
}

Template HudTemplates::ResourceCraftMenu() {
  return Template("ResourceCraftMenu", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    auto* menu = root.AddComponent<ResourceCraftStationMenuView>();
    menu->minimalCraftButton = CraftButtonUnder(root, "Minimal");
    menu->maximalCraftButton = CraftButtonUnder(root, "Maximal");
  });
}

Template HudTemplates::WeaponCraftMenu() {
  return Template("WeaponCraftMenu", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    // Since C++17 the right side of an assignment is evaluated first, so the "Upgrade" button
    // exists before the view is added to the root.
    root.AddComponent<WeaponCraftStationMenuView>()->multiCraftButton = CraftButtonUnder(root, "Upgrade");
  });
}

Template HudTemplates::GameOver(const std::string& title) {
  // The title is captured by value because the function runs later, when the string passed in,
  // perhaps the temporary of the default argument, may be gone.
  return Template("GameOver", [title](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    auto* over = root.AddComponent<GameOverScreen>();
    SceneObject& screen = Child(root, "Screen");
    // The component stays on the root while all that is shown hangs under "Screen", so the picture
    // can be switched as one object apart from its controller.
    over->screen = &screen;
    ScreenText(Child(screen, "Title"), title, 72.0f);
    // Only the details label is remembered, since its text is filled in later; the title is final
    // once made.
    over->details = ScreenText(Child(screen, "Details"), "", 32.0f);
    auto button = [](SceneObject& parent, const std::string& name, const std::string& caption) {
      SceneObject& object = Child(parent, name);
      ScreenText(object, caption, 36.0f);
      return object.AddComponent<engine::Button>();
    };
    over->rate = button(screen, "Rate", "Rate");
    over->newGame = button(screen, "NewGame", "New game");
    over->newPlanet = button(screen, "NewPlanet", "New planet");
    SceneObject& confirm = Child(screen, "Confirm");
    // The question and its two buttons share this parent, so one pointer covers the whole dialog.
    over->confirm = &confirm;
    ScreenText(Child(confirm, "Question"), "Start again from the beginning? This level's progress is lost.", 32.0f);
    over->confirmYes = button(confirm, "Yes", "Start over");
    over->confirmNo = button(confirm, "No", "Cancel");
  });
}

Template HudTemplates::FrameRate() {
  return Template("FrameRate", [](SceneObject& root) {
    engine::InterfaceLayer::Put(root);
    root.AddComponent<FPSMonitoring>()->fpsLabel = ScreenText(root, "", 24.0f);
  });
}

// A template that is already valid is left alone, so a level or test can set its own view first
// and have just the gaps filled. GameOver and FrameRate are not part of this and must be placed
// separately.
void HudTemplates::Install(GameUI& root) {
  if (!root.resourceCraftStationMenuViewPrefab.IsValid()) root.resourceCraftStationMenuViewPrefab = ResourceCraftMenu();
  if (!root.weaponCraftStationMenuViewPrefab.IsValid()) root.weaponCraftStationMenuViewPrefab = WeaponCraftMenu();
  if (!root.inventoryResourcesViewPrefab.IsValid()) root.inventoryResourcesViewPrefab = InventoryResources();
  if (!root.inventoryWeaponsViewPrefab.IsValid()) root.inventoryWeaponsViewPrefab = InventoryWeapons();
}
