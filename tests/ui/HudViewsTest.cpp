/*
 * Checks the interface's components through their own state, without a painter: which inventory
 * items are shown and with what text, how a hex and its price label behave, and when the end
 * screen is active. The fixture builds a GameUI from minimal templates, and the inventory tests
 * bind its views themselves, so they can look at the state before and after binding. Changes in
 * the inventory reach the views at once through the observed values; only movement and first-time
 * start-up need scene.Frame().
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "inventory/Inventory.h"
#include "ui/GameUI.h"
#include "ui/GameOverScreen.h"
#include "ui/HexController.h"

using engine::Scene;
using engine::SceneObject;
using engine::Template;

namespace {

// The smallest item a view can work with: an icon and a label on one object, both linked to the
// InventoryItemView.
Template ItemTemplate() {
  return Template("Item", [](SceneObject& root) {
    auto* item = root.AddComponent<InventoryItemView>();
    item->icon = root.AddComponent<engine::SpriteRenderer>();
    item->valueText = root.AddComponent<engine::TextLabel>();
  });
}

// Works for a View that has an itemPrefab member; the view makes its items from that template.
template <class View>
Template ViewTemplate() {
  return Template("View", [](SceneObject& root) { root.AddComponent<View>()->itemPrefab = ItemTemplate(); });
}

// A scene with the interface root and a fresh inventory with the new game's tool levels.
class InventoryViewsTest : public ::testing::Test {
 protected:
  // The sprites are registered by hand under paths such as "Sprites/Weapons/Pick_3", while the
  // sprite's own name is "Pick3", which is what a test reads back. The two prefabs are set inside
  // Build, because GameUI makes its views from them before Build's result is used.
  void SetUp() override {
    engine::Assets::Clear();
    for (WeaponType type : kAllWeaponTypes)
      for (int level = 1; level <= 3; ++level)
        engine::Assets::Register("Sprites/Weapons/" + WeaponTypeName(type) + "_" + std::to_string(level),
                                 std::make_shared<const engine::Sprite>(engine::Sprite{
                                     WeaponTypeName(type) + std::to_string(level), {}, {}, engine::Color::White(), {}, {}}));
    scene.Build([&] {
      SceneObject* root = scene.CreateObject("GameUI");
      ui = root->AddComponent<GameUI>();
      ui->inventoryResourcesViewPrefab = ViewTemplate<InventoryResourcesView>();
      ui->inventoryWeaponsViewPrefab = ViewTemplate<InventoryWeaponsView>();
    });
    // Sets the levels only; binding is left to each test.
    for (WeaponType type : kAllWeaponTypes) inventory.SetWeaponLevel(type, 1);
  }
  void TearDown() override { engine::Assets::Clear(); }

  // Keeps the order of the items given, so a comparison also checks the order on screen.
  std::vector<std::string> ShownTexts(const std::vector<InventoryItemView*>& items) {
    std::vector<std::string> texts;
    for (auto* item : items) texts.push_back(item->valueText->Text());
    return texts;
  }

  // The scene owns the GameUI that ui points to.
  Scene scene{"ui"};
  GameUI* ui = nullptr;
  Inventory inventory;
};

// Each test builds its own GameUI, so Instance() has to give the current one and not one from an
// earlier scene.
TEST_F(InventoryViewsTest, TheRootCreatesShownViewsAndIsTheSharedInstance) {
  ASSERT_EQ(GameUI::Instance(), ui);
  ASSERT_NE(ui->InventoryResources(), nullptr);
  ASSERT_NE(ui->InventoryWeapons(), nullptr);
  EXPECT_TRUE(ui->InventoryResources()->Visibility());
  EXPECT_TRUE(ui->InventoryWeapons()->Visibility());
}

// Binding a resource that is still zero shows nothing; a change brings it in. With three already
// shown, a fourth replaces the one changed longest ago.
TEST_F(InventoryViewsTest, NewGameShowsNoResourceThenTheMostRecentlyChangedThree) {
  InventoryResourcesView& view = *ui->InventoryResources();
  for (ResourceType type : kAllResourceTypes) view.Binding(type, inventory.GetResourcesByType(type));
  EXPECT_TRUE(view.ActiveViews().empty());

  inventory.AddResourceByType(ResourceType::Stone, 2);
  inventory.AddResourceByType(ResourceType::Wood, 5);
  inventory.AddResourceByType(ResourceType::Iron, 1);
  EXPECT_EQ(view.ActiveViews(), (std::vector<InventoryItemView*>{view.ItemOf(ResourceType::Stone),
                                                                 view.ItemOf(ResourceType::Wood),
                                                                 view.ItemOf(ResourceType::Iron)}));
  // The order was Stone, Wood, Iron; Plank takes the free place at the end, leaving Wood 5, Iron 1
  // and Plank 4.
  inventory.AddResourceByType(ResourceType::Plank, 4);  // pushes the oldest out
  EXPECT_FALSE(view.ItemOf(ResourceType::Stone)->Visibility());
  EXPECT_EQ(ShownTexts(view.ActiveViews()), (std::vector<std::string>{"5", "1", "4"}));

  inventory.AddResourceByType(ResourceType::Wood, -5);  // falls to 0 and stays shown
  EXPECT_TRUE(view.ItemOf(ResourceType::Wood)->Visibility());
  EXPECT_EQ(view.ItemOf(ResourceType::Wood)->valueText->Text(), "0");
}

// Unlike an untouched resource, a tool at level 1 is shown as soon as it is bound.
TEST_F(InventoryViewsTest, NewGameShowsTheThreeToolsInOrderAndIconsFollowTheLevel) {
  InventoryWeaponsView& view = *ui->InventoryWeapons();
  for (WeaponType type : kAllWeaponTypes) view.Binding(type, inventory.GetWeaponLevelByType(type));
  EXPECT_EQ(view.ActiveViews(), (std::vector<InventoryItemView*>{view.ItemOf(WeaponType::Axe),
                                                                 view.ItemOf(WeaponType::Sword),
                                                                 view.ItemOf(WeaponType::Pick)}));
  inventory.SetWeaponLevel(WeaponType::Pick, 3);
  InventoryItemView* pick = view.ItemOf(WeaponType::Pick);
  // The icon is looked up again for the new level. The label holds the bare number; the "Lv" in
  // front of it is added when the panel draws.
  EXPECT_EQ(pick->icon->GetSprite()->name, "Pick3");
  EXPECT_EQ(pick->valueText->Text(), "3");
}

// A second subscription would deliver each change twice, and one that outlived the view would call
// into a destroyed object.
TEST_F(InventoryViewsTest, ASecondBindingChangesNothingAndDestroyingTheViewUnsubscribes) {
  InventoryResourcesView& view = *ui->InventoryResources();
  // The value belongs to the inventory, so it can still be used after the view is gone.
  ObservableValue<int>& wood = inventory.GetResourcesByType(ResourceType::Wood);
  view.Binding(ResourceType::Wood, wood);
  InventoryItemView* item = view.ItemOf(ResourceType::Wood);
  view.Binding(ResourceType::Wood, wood);
  EXPECT_EQ(view.ItemOf(ResourceType::Wood), item);
  EXPECT_EQ(wood.SubscriberCount(), 1u);

  // Destroys at once rather than at the end of a frame, so the count can be checked on the next
  // line. The item pointer is not used after this.
  scene.DestroyImmediate(&view.Object());
  EXPECT_EQ(wood.SubscriberCount(), 0u);
  wood.SetValue(7);  // reaches nothing
}

// A hex sinks at once but needs several frames to rise.
TEST_F(InventoryViewsTest, HexControllerLabelsItsPriceAndRisesOrSinks) {
  SceneObject* hex = scene.CreateObject("Hex");
  SceneObject* label = scene.CreateObject("Label");
  label->GetTransform().SetParent(&hex->GetTransform());
  auto* holder = label->AddComponent<HexInfoHolder>();
  holder->resourceText = label->AddComponent<engine::TextLabel>();
  auto* controller = hex->AddComponent<HexController>();
  controller->holder = holder;
  controller->price = 30;
  // The label starts as a child of the hex and is detached in the first frame, so the hex's later
  // movement and scaling do not carry it along.
  scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(label->GetTransform().Parent(), nullptr) << "the label stands free";

  // Collected amount first, then the price.
  controller->SetCollected(12);
  EXPECT_EQ(holder->resourceText->Text(), "12/30");
  // No frame runs before the check, so the drop to -1 is immediate.
  controller->SetIsActive(false);
  EXPECT_FLOAT_EQ(hex->GetTransform().Position().y, -1.0f);

  controller->SetIsActive(true);
  // 30 frames are half a second, enough for the rise to end at height 0 and scale 10.
  for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);
  EXPECT_NEAR(hex->GetTransform().Position().y, 0.0f, 1e-5f);
  EXPECT_NEAR(hex->GetTransform().LocalScale().x, 10.0f, 1e-4f);
  EXPECT_FALSE(controller->holder) << "the label is gone";
}

// The root carries GameOverScreen and the child holds what is seen, so the component can stay
// active while the screen is hidden.
TEST_F(InventoryViewsTest, GameOverScreenStaysHiddenUntilShownAndRatingPutsItAway) {
  SceneObject* root = scene.CreateObject("GameOver");
  SceneObject* screen = scene.CreateObject("Screen");
  screen->GetTransform().SetParent(&root->GetTransform());
  SceneObject* button = scene.CreateObject("Rate");
  button->GetTransform().SetParent(&screen->GetTransform());
  auto* gameOver = root->AddComponent<GameOverScreen>();
  gameOver->screen = screen;
  gameOver->rate = button->AddComponent<engine::Button>();
  // Hiding is the component's own work in its first frame; the test never switches the screen off.
  scene.Frame(1.0f / 60.0f);
  EXPECT_FALSE(screen->ActiveSelf());
  gameOver->Show();
  EXPECT_TRUE(screen->ActiveInHierarchy());
  // Clicks the model directly, with no panel or pointer involved.
  gameOver->rate->Click();
  EXPECT_FALSE(root->ActiveSelf());
}

}  // namespace
