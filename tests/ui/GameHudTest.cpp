/*
 * Checks what the heads-up panel draws and how it reacts to input, using a painter that records
 * calls instead of a window. The fixture builds a scene with a GameUI root and binds an inventory
 * to it; a test then changes the inventory, a menu or another component and calls Draw(). Input
 * travels the same way: the test sets the painter's release, pointer or keys, and the panel acts
 * on them during the next Draw(). Objects created in a test usually get one scene.Frame() first,
 * so that their components have started. Positions are in screen units with y growing upwards.
 */
#include "ui/hud/GameHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crafting/CraftButton.h"
#include "crafting/CraftByADSButton.h"
#include "crafting/MultiCraftButton.h"
#include "crafting/Progress.h"
#include "debug/FPSMonitoring.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/HealthBar.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/Slider.h"
#include "inventory/Inventory.h"
#include "inventory/ResourcesHelper.h"
#include "ui/GameOverScreen.h"
#include "ui/GoalLine.h"
#include "core/AutoSave.h"
#include "engine/storage/SettingsStore.h"
#include "ui/GameUI.h"
#include "ui/RecordingPainter.h"
#include "ui/hud/HudTemplates.h"
#include "ui/hud/IconSprites.h"

using engine::SceneObject;
using Kind = PaintCall::Kind;

namespace {

// Time passes only through scene.Frame(kStep), so tests wait by counting frames: 61 frames are
// just over one second and 150 are 2.5 seconds.
constexpr float kStep = 1.0f / 60.0f;

// Touching the edge still counts as inside.
bool Inside(const PaintCall& c, const glm::vec2& screen) {
  return c.min.x >= 0 && c.min.y >= 0 && c.max.x <= screen.x && c.max.y <= screen.y;
}

// A scene seen from (0, 0, -10) with the interface root built from the ready-made templates and a
// new game's inventory bound to its counters, as the game manager binds them.
class GameHudTest : public ::testing::Test {
 protected:
  // Assets and the helper's caches are shared by the whole process, so they are emptied before the
  // icons are installed; otherwise a test could see sprites left by the one before. The templates
  // are handed over inside the same Build that adds GameUI, because the lines after it already use
  // the views made from them.
  void SetUp() override {
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
    IconSprites::Install();
    scene.Build([&] {
      SceneObject* camera = scene.CreateObject("camera");
      camera->AddComponent<engine::Camera>();
      // The camera looks along +z, so a point with z below -10 lies behind it.
      camera->GetTransform().SetPosition({0, 0, -10});
      camera->GetTransform().LookAt({0, 0, 0});
      ui = scene.CreateObject("GameUI")->AddComponent<GameUI>();
      HudTemplates::Install(*ui);
    });
    // Nothing here adds the GameHud: the root brings it along, and a null pointer would mean it
    // did not.
    hud = ui->GetComponent<GameHud>();
    // After binding, a test only has to change the inventory; the counters follow the observed
    // values without another call.
    for (ResourceType type : kAllResourceTypes) ui->InventoryResources()->Binding(type, inventory.GetResourcesByType(type));
    for (WeaponType type : kAllWeaponTypes) {
      inventory.SetWeaponLevel(type, 1);
      ui->InventoryWeapons()->Binding(type, inventory.GetWeaponLevelByType(type));
    }
    // Lets the new components start before a test draws.
    scene.Frame(kStep);
  }
  // Runs while the scene still exists, since the fixture's members are destroyed only after
  // TearDown.
  void TearDown() override {
    engine::Assets::Clear();
    ResourcesHelper::ClearCaches();
  }

  // Records one pass of the panel. A release and the pressed keys last for a single pass, so a
  // later Draw() cannot repeat the click; pointer and covered stay until the test changes them.
  // The returned list belongs to the painter and is overwritten by the next call, so tests keep
  // copies of the calls they need later.
  const std::vector<PaintCall>& Draw() {
    painter.Clear();
    hud->OnHud(painter);
    painter.release.reset();
    painter.keys.clear();
    return painter.calls;
  }

  // Makes one slot per pair, in the order given: {{Wood, 4}, {Stone, 2}} becomes the Wood icon
  // with 4 followed by the Stone icon with 2.
  static MultiCraftButton::SlotData Slots(std::initializer_list<std::pair<ResourceType, int>> amounts) {
    MultiCraftButton::SlotData data;
    for (auto [type, amount] : amounts) data.emplace_back(ResourcesHelper::GetResourceSprite(type), amount);
    return data;
  }

  // The scene owns the objects that ui and hud point into, so both pointers are valid only as long
  // as it lives.
  engine::Scene scene{"hud"};
  GameUI* ui = nullptr;
  GameHud* hud = nullptr;
  Inventory inventory;
  RecordingPainter painter;
};

// The views belong to the interface layer and are placed in screen units, while the root object
// itself stays outside that layer.
TEST_F(GameHudTest, TheRootAddsOnePanelAndItsViewsLeaveTheWorldView) {
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(ui->Object().GetComponents<GameHud>().size(), 1u);
  ASSERT_FALSE(ui->InventoryWeapons()->ActiveViews().empty());
  EXPECT_TRUE(engine::InterfaceLayer::Holds(ui->InventoryWeapons()->ActiveViews()[0]->Object()));
  EXPECT_TRUE(engine::InterfaceLayer::Holds(ui->ResourceCraftStationMenu()->Object()));
  EXPECT_FALSE(engine::InterfaceLayer::Holds(ui->Object()));
}

// Stone changes before Wood, so it stands on the left. The counters write 1200 in full, whereas
// craft buttons shorten the same number to 1.2K.
TEST_F(GameHudTest, CountersShowTheRecentResourcesAboveTheToolsTopLeft) {
  inventory.AddResourceByType(ResourceType::Stone, 2);
  inventory.AddResourceByType(ResourceType::Wood, 1200);
  Draw();
  EXPECT_EQ(painter.Texts(), (std::vector<std::string>{"2", "1200", "Lv 1", "Lv 1", "Lv 1"}));
  std::vector<std::string> icons;
  // An image call carries the sprite's name in text, and the bag comes before the items.
  for (const PaintCall& c : painter.Of(Kind::Image)) icons.push_back(c.text);
  EXPECT_EQ(icons, (std::vector<std::string>{"Bag", "Sprites/Resources/Stone", "Sprites/Resources/Wood",
                                             "Sprites/Weapons/Axe_1", "Sprites/Weapons/Sword_1",
                                             "Sprites/Weapons/Pick_1"}));
  // Texts 0 and 1 are the resources and 2 to 4 the tools, in drawing order.
  const auto texts = painter.Of(Kind::Text);
  EXPECT_LT(texts[0].min.x, texts[1].min.x) << "oldest change first";
  EXPECT_FLOAT_EQ(texts[0].min.y, texts[1].min.y);
  EXPECT_GT(texts[1].min.y, texts[2].min.y) << "tools below the resources";
  // The whole block has to fit in the left half and within three item heights of the top edge.
  for (const PaintCall& c : painter.calls) {
    EXPECT_LT(c.max.x, painter.screen.x * 0.5f);
    EXPECT_GT(c.min.y, painter.screen.y - 3 * GameHud::kItemHeight);
  }

  inventory.SetWeaponLevel(WeaponType::Pick, 3);  // the icon follows the level
  Draw();
  EXPECT_EQ(painter.Of(Kind::Image).back().text, "Sprites/Weapons/Pick_3");
}

// The Wood gives the counters something to show, so the empty result comes from hiding them. The
// bag goes away with the two views as well, which lets other tests hide both and look at their own
// subject alone.
TEST_F(GameHudTest, HiddenViewsAndClosedMenusDrawNothing) {
  inventory.AddResourceByType(ResourceType::Wood, 3);
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  ASSERT_FALSE(ui->ResourceCraftStationMenu()->Visibility());
  EXPECT_TRUE(Draw().empty());
}

// Follows a press from the screen to the model: the panel finds the button under the release point
// and clicks its MultiCraftButton, unless that is not interactable.
TEST_F(GameHudTest, AReleaseOverAnOpenMenuClicksThatButtonsModelWhileItIsInteractable) {
  ResourceCraftStationMenuView& menu = *ui->ResourceCraftStationMenu();
  // The left button gets two inputs and the right one a single input, which makes three and two
  // icons, five in all.
  menu.InitMinimalCraftButton(Slots({{ResourceType::Wood, 4}, {ResourceType::Stone, 2}}),
                              Slots({{ResourceType::Plank, 1}}));
  menu.InitMaximalCraftButton(Slots({{ResourceType::Wood, 4}}), Slots({{ResourceType::Plank, 1}}));
  // Large enough to be shortened: 1200 is drawn as 1.2K.
  menu.MaximalCraftButton()->SetInputValue({1200});
  menu.SetVisibility(true);
  // The anchor is a point on the screen, not in the world.
  menu.GetTransform().SetPosition({400, 300, 0});
  scene.Frame(kStep);  // the buttons start listening once shown
  std::vector<MultiCraftButton*> clicked;
  // Both buttons share this callback, which stores the pointer it receives, so the test can tell
  // which model was clicked and how often.
  engine::Callback<MultiCraftButton*> record([&](MultiCraftButton* b) { clicked.push_back(b); });
  menu.MinimalCraftButton()->SubscribeOnClick(record);
  menu.MaximalCraftButton()->SubscribeOnClick(record);
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);

  Draw();
  const auto buttons = painter.Of(Kind::Button);
  ASSERT_EQ(buttons.size(), 2u);
  // The middle between the left edge of the first button and the right edge of the second is the
  // middle of the pair.
  EXPECT_NEAR((buttons[0].min.x + buttons[1].max.x) * 0.5f, 400.0f, 1.0f) << "centred on the anchor";
  EXPECT_GE(buttons[0].min.y, 300.0f) << "above it";
  EXPECT_EQ(painter.Texts(), (std::vector<std::string>{"4", "2", ">", "1", "1.2K", ">", "1"}));
  EXPECT_EQ(painter.Of(Kind::Image).size(), 5u) << "one icon per shown slot; the hidden second input stays out";
  EXPECT_TRUE(clicked.empty()) << "no release, no click";

  // The rectangles come from the pass before; they still hold because nothing that affects the
  // layout has changed.
  painter.release = buttons[1].Centre();
  Draw();
  EXPECT_EQ(clicked, (std::vector<MultiCraftButton*>{menu.MaximalCraftButton()}));

  // The same point is released again, so the interactable flag is the only difference from the
  // click that worked.
  menu.MaximalCraftButton()->SetInteractable(false);
  painter.release = buttons[1].Centre();
  Draw();
  EXPECT_EQ(clicked.size(), 1u) << "a button that cannot craft ignores the press";
  EXPECT_EQ(painter.Of(Kind::Button)[1].color, GameHud::kIdleColor);
  EXPECT_EQ(painter.Of(Kind::Button)[0].color, GameHud::kCraftColor);
}

// A menu is centred on its anchor and stands above it, so one anchored this close to the edge has
// to be moved to fit.
TEST_F(GameHudTest, AMenuAtTheScreensEdgeStaysOnTheScreen) {
  WeaponCraftStationMenuView& menu = *ui->WeaponCraftStationMenu();
  menu.Init(Slots({{ResourceType::Iron, 5}, {ResourceType::Plank, 3}}), Slots({{ResourceType::Iron, 1}}));
  menu.SetVisibility(true);
  menu.GetTransform().SetPosition({1275, 715, 0});
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  scene.Frame(kStep);
  int clicks = 0;
  menu.GetMultiCraftButton()->SubscribeOnClick(engine::Callback<MultiCraftButton*>([&](MultiCraftButton*) { ++clicks; }));
  Draw();
  const auto buttons = painter.Of(Kind::Button);
  ASSERT_EQ(buttons.size(), 1u);
  // Looks at icons and numbers too, because they must move together with their button.
  for (const PaintCall& c : painter.calls) EXPECT_TRUE(Inside(c, painter.screen)) << c.text;
  // Releases at the place where the button was drawn after the move, so the area that takes the
  // click has to move with the picture.
  painter.release = buttons[0].Centre();
  Draw();
  EXPECT_EQ(clicks, 1);
}

// Covers the buttons that belong to no menu: a CraftButton with one input and one output, and a
// CraftByADSButton with title, value and description. Each is put together by hand from the
// components it points to.
TEST_F(GameHudTest, StandaloneCraftButtonsAndOffersDrawAtTheirPlaceAndClickTheirModels) {
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  // Putting the object in the interface layer makes its position count as screen units, so {300,
  // 200, 0} is where the button appears.
  auto screenObject = [&](const std::string& name, const glm::vec3& at) {
    SceneObject* o = scene.CreateObject(name);
    engine::InterfaceLayer::Put(*o);
    o->GetTransform().SetPosition(at);
    return o;
  };
  // A slot is a child object with a label for the number and a sprite for the icon.
  auto slot = [&](SceneObject& parent) {
    SceneObject* s = scene.CreateObject("slot", &parent.GetTransform());
    s->AddComponent<engine::TextLabel>("", engine::TextLabel::Space::Screen);
    s->AddComponent<engine::SpriteRenderer>();
    return s;
  };
  SceneObject* single = screenObject("craft", {300, 200, 0});
  auto* craft = single->AddComponent<CraftButton>();
  craft->button = single->AddComponent<engine::Button>();
  // The slots are linked before the values are set, since the values are shown through them.
  craft->input = slot(*single);
  craft->output = slot(*single);
  craft->SetInputValue(3);
  craft->SetOutputValue(1);
  craft->SetOutputResourceIcon(ResourcesHelper::GetResourceSprite(ResourceType::Plank));
  SceneObject* offerObject = screenObject("offer", {900, 200, 0});
  auto* offer = offerObject->AddComponent<CraftByADSButton>();
  offer->button = offerObject->AddComponent<engine::Button>();
  offer->valueText = offerObject->AddComponent<engine::TextLabel>();
  offer->title = scene.CreateObject("title", &offerObject->GetTransform())->AddComponent<engine::TextLabel>();
  offer->description = scene.CreateObject("about", &offerObject->GetTransform())->AddComponent<engine::TextLabel>();
  offer->resourceIcon = offerObject->AddComponent<engine::SpriteRenderer>();
  offer->SetTitle("Free wood");
  offer->SetDescription("Take it");
  // Shortened like the amounts in the menus: 1500 becomes 1.5K.
  offer->SetOutputRecource(1500);
  offer->SetResourceIcon(ResourcesHelper::GetResourceSprite(ResourceType::Wood));
  std::vector<std::string> clicks;
  craft->SubscribeOnClick(engine::Callback<CraftButton*>([&](CraftButton*) { clicks.push_back("craft"); }));
  offer->SubscribeOnClick(engine::Callback<CraftByADSButton*>([&](CraftByADSButton*) { clicks.push_back("offer"); }));
  // The buttons need a frame before they listen for clicks.
  scene.Frame(kStep);

  Draw();
  // The offer's texts come in the order title, value, description, whatever order they were set
  // in.
  EXPECT_EQ(painter.Texts(), (std::vector<std::string>{"3", ">", "1", "Free wood", "1.5K", "Take it"}));
  const auto buttons = painter.Of(Kind::Button);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_NEAR(buttons[0].Centre().x, 300.0f, 1.0f);
  EXPECT_NEAR(buttons[1].Centre().x, 900.0f, 1.0f);
  // Draw() replaces the painter's calls, but buttons is a copy, so the loop can go on over it.
  for (const PaintCall& b : buttons) {
    painter.release = b.Centre();
    Draw();
  }
  EXPECT_EQ(clicks, (std::vector<std::string>{"craft", "offer"}));

  // Switching the objects off is enough to remove them from the panel; nothing has to be
  // unregistered.
  single->SetActive(false);
  offerObject->SetActive(false);
  EXPECT_TRUE(Draw().empty());
}

// Walks through the end screen: hidden, shown, asking about a new game, cancelled, confirmed, new
// planet and finally put away by Rate.
TEST_F(GameHudTest, GameOverCoversTheScreenOnceShownAndItsRateButtonPutsItAway) {
  SceneObject* root = scene.Instantiate(HudTemplates::GameOver("All done"));
  auto* over = root->GetComponent<GameOverScreen>();
  // 247.4 seconds are 4 minutes (240 s) and 7.4 seconds, shown as "4 min 07 s" with the seconds
  // padded to two digits.
  over->summary = [] { return GameOverScreen::Summary{247.4, 15}; };
  int confirmed = 0;
  over->OnNewGameConfirmed.Subscribe(engine::Callback<>([&] { ++confirmed; }));
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  scene.Frame(kStep);
  EXPECT_TRUE(Draw().empty()) << "hidden until shown";

  over->Show();
  // The screen's buttons start listening in this frame.
  scene.Frame(kStep);
  Draw();
  ASSERT_FALSE(painter.calls.empty());
  // The full-screen rectangle is the first call, so the texts and buttons are painted over it.
  EXPECT_EQ(painter.calls[0].kind, Kind::Rect);
  EXPECT_EQ(painter.calls[0].min, glm::vec2(0.0f));
  EXPECT_EQ(painter.calls[0].max, painter.screen);
  EXPECT_EQ(painter.Texts(), (std::vector<std::string>{"All done", "Play time 4 min 07 s, 15 tiles opened"}))
      << "captions belong to their buttons; the question waits";
  // These rectangles are used again further down, after the question has replaced the three
  // buttons and they have come back in the same places.
  auto buttons = painter.Of(Kind::Button);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].text, "Rate");
  EXPECT_EQ(buttons[1].text, "New game");
  EXPECT_EQ(buttons[2].text, "New planet");

  // New game only asks; cancelling goes back; confirming raises the event once.
  painter.release = buttons[1].Centre();
  Draw();
  // The press is handled during a pass, so the question's text and buttons are read from the pass
  // after it.
  EXPECT_TRUE(over->IsConfirming());
  Draw();
  ASSERT_EQ(painter.Texts().size(), 1u);
  EXPECT_NE(painter.Texts()[0].find("progress is lost"), std::string::npos);
  auto question = painter.Of(Kind::Button);
  ASSERT_EQ(question.size(), 2u);
  EXPECT_EQ(question[0].text, "Start over");
  EXPECT_EQ(question[1].text, "Cancel");
  // Cancelling leaves the question without raising the event.
  painter.release = question[1].Centre();
  Draw();
  EXPECT_FALSE(over->IsConfirming());
  EXPECT_EQ(confirmed, 0);
  // Asks again and confirms, using the rectangles from the first round for both presses.
  painter.release = buttons[1].Centre();
  Draw();
  painter.release = question[0].Centre();
  Draw();
  EXPECT_EQ(confirmed, 1);

  // Confirming raises the event but does not close the screen: the three buttons are back.
  Draw();
  buttons = painter.Of(Kind::Button);
  ASSERT_EQ(buttons.size(), 3u);
  // A new planet keeps this level's game: nothing to ask.
  int planets = 0;
  over->OnNewPlanet.Subscribe(engine::Callback<>([&planets] { ++planets; }));
  // Raises its event on the first press, without going through the question.
  painter.release = buttons[2].Centre();
  Draw();
  EXPECT_EQ(planets, 1);
  EXPECT_FALSE(over->IsConfirming());
  painter.release = buttons[0].Centre();
  Draw();
  // The root object itself is switched off, not just the part with the buttons.
  EXPECT_FALSE(root->ActiveSelf()) << "rate puts the whole screen away";
  EXPECT_TRUE(Draw().empty());
}

// The panel draws the goal as two texts: the line itself, and a "!" placed by projecting a point
// above the target onto the screen.
TEST_F(GameHudTest, TheGoalLineStandsTopCentreWithAPinOverItsTargetUnlessHidden) {
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  SceneObject* tree = scene.CreateObject("tree");
  // Off the camera's axis, so the pin cannot pass by standing in the middle like the line.
  tree->GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
  auto* goal = scene.CreateObject("goals")->AddComponent<GoalLine>();
  goal->kind = GoalLine::Kind::Gather;
  goal->text = "Gather Wood";
  goal->target = tree;
  scene.Frame(kStep);
  Draw();
  ASSERT_EQ(painter.Texts(), (std::vector<std::string>{"Gather Wood", "!"}));
  const auto texts = painter.Of(Kind::Text);
  // The recorded min.x is compared with the middle of the screen directly: for this text it is the
  // point the text is centred on, not its left edge.
  EXPECT_NEAR(texts[0].min.x, painter.screen.x * 0.5f, 1.0f);
  EXPECT_GT(texts[0].min.y, painter.screen.y * 0.85f) << "at the top";
  engine::Camera* camera = engine::Camera::Main();
  // The lowest place for the pin is 0.3 above the target's position, the same height as the first
  // covered point below.
  const glm::vec3 foot = camera->WorldToScreenPoint(tree->GetTransform().Position() + glm::vec3(0, 0.3f, 0));
  EXPECT_NEAR(texts[1].min.x, foot.x, 1.0f) << "the pin stands over the target";
  EXPECT_GT(texts[1].min.y, foot.y);

  // The painter treats these world points as hidden. With heights 0.3 and 1 covered the pin has to
  // move up; with 2 and 4 covered too, no place is left and only the line is drawn.
  painter.covered = {{2.0f, 0.3f, 0.0f}, {2.0f, 1.0f, 0.0f}};
  Draw();
  ASSERT_EQ(painter.Texts().size(), 2u) << "the pin rises above what covers the target's foot";
  EXPECT_GT(painter.Of(Kind::Text)[1].min.y, texts[1].min.y);
  painter.covered = {{2.0f, 0.3f, 0.0f}, {2.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {2.0f, 4.0f, 0.0f}};
  Draw();
  EXPECT_EQ(painter.Texts(), std::vector<std::string>{"Gather Wood"}) << "a target out of sight has no pin";

  // The four covered points are still set and already remove the pin, so the empty result here is
  // about the line.
  goal->shown = false;
  EXPECT_TRUE(Draw().empty()) << "hidden by the setting";
}

// The note appears after a save has been carried out and disappears by itself as scene time
// passes.
TEST_F(GameHudTest, AnAutosaveShowsGameSavedForAMoment) {
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  auto store = engine::SettingsStore::OpenInMemory();
  // The preferences are reached through a global pointer that does not own the store. Unset is
  // declared after the store and so is destroyed before it, which clears the pointer while the
  // store still exists.
  engine::SetPrefs(store.get());
  struct Unset {
    ~Unset() { engine::SetPrefs(nullptr); }
  } unset;
  auto* autosave = scene.CreateObject("saver")->AddComponent<AutoSave>();
  int saves = 0;
  autosave->save = [&] { ++saves; };
  scene.Frame(kStep);
  EXPECT_TRUE(Draw().empty()) << "nothing saved yet";
  // A request only marks the save as wanted; the next frame calls the save function, once.
  autosave->RequestSave();
  scene.Frame(kStep);
  EXPECT_EQ(saves, 1);
  Draw();
  EXPECT_EQ(painter.Texts(), std::vector<std::string>{"Game saved"});
  // 150 frames are 2.5 seconds, past the two seconds the note stays.
  for (int i = 0; i < 150; ++i) scene.Frame(kStep);
  EXPECT_TRUE(Draw().empty()) << "gone after two seconds";
}

// Places bars in the world and checks which are drawn, where and how full. Progress bars come
// first in the recorded calls and health bars after them, which is what the indices below rely on.
TEST_F(GameHudTest, BarsStandOverTheirObjectsWhenInSight) {
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  // Returns the component so that the caller can hide it afterwards.
  auto addProgress = [&](const glm::vec3& at, float value) {
    SceneObject* o = scene.CreateObject("progress");
    o->GetTransform().SetPosition(at);
    auto* progress = o->AddComponent<Progress>();
    progress->progressBar = o->AddComponent<engine::Slider>();
    progress->SetProgressValue(value);
    return progress;
  };
  // With a maximum of 10, a current value of 3 fills 3 / 10 = 0.3 of the bar.
  auto addHealth = [&](const glm::vec3& at, float current, bool shown) {
    SceneObject* o = scene.CreateObject("hp");
    o->GetTransform().SetPosition(at);
    auto* bar = o->AddComponent<engine::HealthBar>();
    bar->SetMaximum(10.0f);
    bar->SetCurrent(current);
    bar->SetShown(shown);
    return bar;
  };
  // Of these six only the first progress bar and the shown health bar may be drawn; each of the
  // others fails one condition: behind the camera, hidden, covered or not shown.
  addProgress({0, 1, 0}, 0.5f);
  addProgress({0, 0, -20}, 0.5f);                  // behind the camera
  addProgress({3, 0, 0}, 0.5f)->SetVisibility(false);
  addProgress({-2, 0, 0}, 1.02f);                  // just above full
  painter.covered.push_back({-2, 0, 0});           // ... and behind the planet
  addHealth({2, 0, 0}, 3.0f, true);
  addHealth({-3, 0, 0}, 3.0f, false);

  Draw();
  const auto bars = painter.Of(Kind::Bar);
  ASSERT_EQ(bars.size(), 2u);
  // The bar's centre is the object's own position projected to the screen, with no offset.
  const glm::vec3 above = engine::Camera::Main()->WorldToScreenPoint({0, 1, 0});
  EXPECT_NEAR(bars[0].Centre().x, above.x, 0.01f);
  EXPECT_NEAR(bars[0].Centre().y, above.y, 0.01f);
  EXPECT_FLOAT_EQ(bars[0].fraction, 0.5f);
  EXPECT_EQ(bars[0].color, GameHud::kProgressFill);
  EXPECT_FLOAT_EQ(bars[1].fraction, 0.3f);
  EXPECT_EQ(bars[1].color, GameHud::kHealthFill);

  // With nothing covered the third bar appears, and its value of 1.02 is drawn as exactly full.
  painter.covered.clear();
  Draw();
  ASSERT_EQ(painter.Of(Kind::Bar).size(), 3u);
  EXPECT_FLOAT_EQ(painter.Of(Kind::Bar)[1].fraction, 1.0f);
}

// The rate is measured over scene time, so fixed steps give an exact number whatever the speed of
// the machine.
TEST_F(GameHudTest, FrameRateStandsTopRightInItsRatesColour) {
  scene.Instantiate(HudTemplates::FrameRate());
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  EXPECT_TRUE(Draw().empty()) << "nothing before the first measure";
  // 61 steps of 1/60 s are about 1.02 s, enough for the first measure.
  for (int i = 0; i < 61; ++i) scene.Frame(kStep);
  Draw();
  const auto texts = painter.Of(Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "60 FPS");
  // A rate of 60 still gets kLowColor.
  EXPECT_EQ(texts[0].color, FPSMonitoring::kLowColor);
  EXPECT_GT(texts[0].min.x, painter.screen.x - 2 * GameHud::kMargin);
  EXPECT_GT(texts[0].min.y, painter.screen.y - 3 * GameHud::kMargin);
}

}  // namespace

// The maximal button is left out when it would offer the same as the minimal one, so the player
// does not see the same task twice.
TEST_F(GameHudTest, AMenuOfferingTheSameTaskTwiceShowsOneButton) {
  ResourceCraftStationMenuView& menu = *ui->ResourceCraftStationMenu();
  ui->InventoryResources()->SetVisibility(false);
  ui->InventoryWeapons()->SetVisibility(false);
  menu.InitMinimalCraftButton(Slots({{ResourceType::Wood, 2}}), Slots({{ResourceType::Plank, 1}}));
  menu.InitMaximalCraftButton(Slots({{ResourceType::Wood, 2}}), Slots({{ResourceType::Plank, 1}}));
  menu.SetVisibility(true);
  menu.GetTransform().SetPosition({600, 300, 0});
  scene.Frame(kStep);
  // For n maximal tasks the second button takes 2 * n Wood and gives n Plank. With n = 1 that
  // equals the minimal offer of 2 for 1; with n = 3 it is 6 for 3 and both buttons are shown.
  struct Case {
    const char* name;
    int maximalTasks;
    bool affordable;
    std::vector<engine::Color> buttons;
  };
  const Case cases[] = {
      {"nothing to pay with: one grey button", 1, false, {GameHud::kIdleColor}},
      {"enough for one task: one green button", 1, true, {GameHud::kCraftColor}},
      {"enough for three: one and all", 3, true, {GameHud::kCraftColor, GameHud::kCraftColor}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One menu serves all the cases, so each sets the amounts and flags again and depends on
    // nothing from the case before.
    menu.MinimalCraftButton()->SetInputValue({2});
    menu.MaximalCraftButton()->SetInputValue({2 * c.maximalTasks});
    menu.MaximalCraftButton()->SetOutputValue({c.maximalTasks});
    menu.MinimalCraftButton()->SetInteractable(c.affordable);
    menu.MaximalCraftButton()->SetInteractable(c.affordable);
    Draw();
    std::vector<engine::Color> colours;
    // Comparing the list of colours checks the number of buttons and their state at once.
    for (const PaintCall& b : painter.Of(Kind::Button)) colours.push_back(b.color);
    EXPECT_EQ(colours, c.buttons);
  }
}

TEST_F(GameHudTest, ThePointerOverAnItemNamesItAndTheBagOrTheIKeyOpensTheInventory) {
  inventory.AddResourceByType(ResourceType::BlueGem, 4);
  inventory.SetWeaponLevel(WeaponType::Sword, 2);
  // This pass supplies the rectangles to point at: the bag, the gem, then Axe, Sword and Pick.
  Draw();
  const auto images = painter.Of(Kind::Image);
  ASSERT_EQ(images.size(), 5u);  // the bag, the gem, the three tools
  // The tooltip is the last text drawn. Draw() does not clear the pointer, so it is reset here to
  // keep the tooltip out of later passes.
  auto tooltipOver = [&](const PaintCall& c) {
    painter.pointer = c.Centre();
    Draw();
    painter.pointer.reset();
    return painter.Texts().back();
  };
  EXPECT_EQ(tooltipOver(images[1]), "Blue gem");
  EXPECT_EQ(tooltipOver(images[3]), "Sword, level 2");
  EXPECT_EQ(tooltipOver(images[0]), "Inventory (I)");

  EXPECT_FALSE(hud->InventoryOpen());
  // The window is drawn in the same pass that handles the key, so its texts can be read without
  // another Draw().
  painter.keys = "I";
  Draw();
  EXPECT_TRUE(hud->InventoryOpen());
  const auto texts = painter.Texts();
  // Each text may stand anywhere in the list; their order is not checked.
  for (const char* shown : {"Inventory", "Resources", "Blue gem", "4", "Tools", "Axe", "Level 1", "Sword", "Level 2"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
  // The bag closes it again; so does I.
  painter.release = painter.Of(Kind::Button)[0].Centre();
  Draw();
  EXPECT_FALSE(hud->InventoryOpen());
  // Keys are cleared after each pass, so these are two separate presses: the first opens the
  // inventory and the second closes it.
  painter.keys = "I";
  Draw();
  painter.keys = "I";
  Draw();
  EXPECT_FALSE(hud->InventoryOpen());
}
