/*
 * Runs the HUD on a real display and judges it mostly by reading rendered pixels back. Each test
 * empties the static asset and sprite caches, installs the icon sprites, then builds a scene
 * holding a camera and a GameUI with its templates. Inventory amounts and weapon levels are bound
 * to the UI's counters, and a scene step followed by a render carries them to the screen. Key
 * events go to the display before the frame that should answer them. Both tests are skipped when
 * no display opens, and they clear the shared caches again at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>
#include <set>
#include <string>

#include "crafting/Progress.h"
#include "engine/assets/Assets.h"
#include "engine/render/Display.h"
#include "engine/render/ProceduralIcon.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Primitives.h"
#include "engine/visual/Slider.h"
#include "inventory/Inventory.h"
#include "inventory/ResourcesHelper.h"
#include "ui/GameUI.h"
#include "ui/hud/GameHud.h"
#include "ui/hud/HudTemplates.h"
#include "ui/hud/IconArt.h"
#include "ui/hud/IconSprites.h"
#include "support/TestDisplay.h"

using namespace engine;

namespace {

}  // namespace

TEST(Window, TheHudShowsTheCountersOfTheInterfaceRoot) {
  Display display;
  std::string error;
  // GTEST_SKIP returns from the test, so this check stands before the caches are touched and
  // nothing needs undoing.
  if (!OpenTestDisplay(display, error)) GTEST_SKIP() << "no display to test on: " << error;
  Assets::Clear();
  ResourcesHelper::ClearCaches();
  IconSprites::Install();
  Scene scene("hud-window");
  GameUI* ui = nullptr;
  scene.Build([&] {
    SceneObject* camera = scene.CreateObject("camera");
    camera->AddComponent<Camera>();
    camera->GetTransform().SetPosition({0, 0, -6});
    camera->GetTransform().LookAt({0, 0, 0});
    Primitives::AddPart(*scene.CreateObject("planet"), "ball", Primitives::Icosphere(1.5f, 2), {0.3f, 0.6f, 0.3f, 1});
    ui = scene.CreateObject("GameUI")->AddComponent<GameUI>();
    HudTemplates::Install(*ui);
  });
  Inventory inventory;
  // Binding comes before the amounts are added below, so the counters have to follow changes made
  // after they were bound.
  for (ResourceType type : kAllResourceTypes) ui->InventoryResources()->Binding(type, inventory.GetResourcesByType(type));
  for (WeaponType type : kAllWeaponTypes) {
    inventory.SetWeaponLevel(type, 1);
    ui->InventoryWeapons()->Binding(type, inventory.GetWeaponLevelByType(type));
  }
  inventory.AddResourceByType(ResourceType::Wood, 12);
  inventory.AddResourceByType(ResourceType::Stone, 7);
  inventory.AddResourceByType(ResourceType::BlueGem, 3);
  auto addBar = [&](const glm::vec3& at) {
    SceneObject* o = scene.CreateObject("bar");
    o->GetTransform().SetPosition(at);
    auto* progress = o->AddComponent<Progress>();
    progress->progressBar = o->AddComponent<Slider>();
    progress->SetProgressValue(1.0f);
  };
  // The camera sits at z = -6 looking along +z at a ball of radius 1.5. The line of sight to x =
  // 2.6 passes about 2.4 units from the ball's centre and so misses it, while the point at z = 3
  // lies on the view axis, straight behind the ball.
  const glm::vec3 inTheOpen{2.6f, 0.0f, 0.0f}, behindTheBall{0.0f, 0.0f, 3.0f};
  addBar(inTheOpen);
  addBar(behindTheBall);

  for (int i = 0; i < 3; ++i) {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
  }
  EXPECT_EQ(display.Renderer().Stats().sprites, 0u) << "the counters' icons are not drawn into the world";

  glm::ivec2 size;
  const std::vector<std::uint8_t> rgba = display.ReadFrame(size);
  // The sampling below takes 720 as the frame height, so a frame of another size has to stop the
  // test here.
  ASSERT_EQ(size, glm::ivec2(1280, 720));
  auto at = [&](int x, int yFromBottom) {
    // Frame rows run from the top while callers count y from the bottom, so the row is flipped: y
    // = 0 reads row 719 and y = 719 reads row 0. Each pixel takes four bytes, of which the first
    // three are returned.
    const std::size_t i = (static_cast<std::size_t>(size.y - 1 - yFromBottom) * size.x + x) * 4;
    return glm::ivec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  };
  // The two rows of counters at the top left: the icons' colours, the texts' white, the plates.
  std::set<int> colours;
  // The HUD's measures run down from the top edge, so they are subtracted from 720 to give a
  // height counted from the bottom.
  const int rowsBottom = static_cast<int>(720 - GameHud::kMargin - 2 * GameHud::kItemHeight - 8);
  for (int y = rowsBottom; y < 720; y += 2)
    for (int x = 0; x < 420; x += 2) {
      const glm::ivec3 p = at(x, y);
      // Each channel is cut to 8 levels and packed into 3 bits, so slight shading does not count
      // as a new colour. For example (255, 128, 0) gives 7, 4, 0, packed as 480.
      colours.insert((p.r / 32) << 6 | (p.g / 32) << 3 | (p.b / 32));
    }
  EXPECT_GE(colours.size(), 8u);
  // The first resource's picture (after the bag button) shows the log's bark left of its end.
  const float iconLeft = GameHud::kMargin + GameHud::kItemHeight + 8 + 6;
  // Half the height the icon leaves over in its row lies above it, because the icon is centred
  // vertically.
  const float iconTop = 720 - GameHud::kMargin - (GameHud::kItemHeight - GameHud::kItemIcon) * 0.5f;
  // Samples 30% across and 52% down the icon; the wide tolerance of 40 below leaves room for
  // shading and smoothing.
  const glm::ivec3 icon = at(static_cast<int>(iconLeft + 0.3f * GameHud::kItemIcon),
                             static_cast<int>(iconTop - 0.52f * GameHud::kItemIcon));
  const Color wood = IconArt::Of(ResourceType::Wood)->shapes[0].color;
  EXPECT_NEAR(icon.r, wood.r * 255, 40);
  EXPECT_NEAR(icon.g, wood.g * 255, 40);
  EXPECT_NEAR(icon.b, wood.b * 255, 40);
  // The counters' own screen texts stand at their objects' origin (the bottom-left corner); only
  // the panel draws them, so the corner shows the sky.
  const Color skyColour = display.Renderer().background;
  // Counts pixels whose red or blue strays more than 12 steps from the background; green is not
  // compared. A single such pixel in the 80 by 40 corner fails the test.
  int notSky = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const glm::ivec3 p = at(x, y);
      notSky += std::abs(p.r - skyColour.r * 255) > 12 || std::abs(p.b - skyColour.b * 255) > 12;
    }
  EXPECT_EQ(notSky, 0);
  // Bars over objects: drawn in the open, hidden behind the ball.
  const Color fill = GameHud::kProgressFill;
  // Projects the bar's world position and tests the one pixel there, so a bar counts as drawn only
  // if its fill covers that point. The projected y is used as counted from the bottom, as the
  // pixel reader expects.
  auto isFill = [&](const glm::vec3& world) {
    const glm::vec3 s = Camera::Main()->WorldToScreenPoint(world);
    const glm::ivec3 p = at(static_cast<int>(s.x), static_cast<int>(s.y));
    return std::abs(p.r - fill.r * 255) < 12 && std::abs(p.g - fill.g * 255) < 12 && std::abs(p.b - fill.b * 255) < 12;
  };
  EXPECT_TRUE(isFill(inTheOpen));
  EXPECT_FALSE(isFill(behindTheBall));
  Assets::Clear();
  ResourcesHelper::ClearCaches();
}

TEST(Window, TheIKeyOpensAndClosesTheInventoryPanel) {
  Display display;
  std::string error;
  if (!OpenTestDisplay(display, error)) GTEST_SKIP() << "no display to test on: " << error;
  Assets::Clear();
  ResourcesHelper::ClearCaches();
  IconSprites::Install();
  Scene scene("inventory-window");
  GameUI* ui = nullptr;
  scene.Build([&] {
    SceneObject* camera = scene.CreateObject("camera");
    camera->AddComponent<Camera>();
    camera->GetTransform().SetPosition({0, 0, -6});
    camera->GetTransform().LookAt({0, 0, 0});
    ui = scene.CreateObject("GameUI")->AddComponent<GameUI>();
    HudTemplates::Install(*ui);
  });
  Inventory inventory;
  for (ResourceType type : kAllResourceTypes) ui->InventoryResources()->Binding(type, inventory.GetResourcesByType(type));
  for (WeaponType type : kAllWeaponTypes) {
    // Pick alone gets level 3, so a row showing another tool's level would not pass the check
    // below.
    inventory.SetWeaponLevel(type, type == WeaponType::Pick ? 3 : 1);
    ui->InventoryWeapons()->Binding(type, inventory.GetWeaponLevelByType(type));
  }
  // Every kind gets a non-zero amount so that the row count below can equal all kinds plus all
  // tools.
  for (ResourceType type : kAllResourceTypes) inventory.AddResourceByType(type, 5);
  GameHud* hud = ui->GetComponent<GameHud>();
  ASSERT_NE(hud, nullptr);
  auto frame = [&] {
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);
  };
  // Only hands the event over; the effect is looked for after the next frame, so each call is
  // followed by one.
  auto key = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = SDL_SCANCODE_I;
    e.key.keysym.sym = SDLK_i;
    display.ProcessEvent(e);
  };
  // The middle of the screen: the panel's dark plate with the light rows of its names on it.
  auto panelShown = [&] {
    glm::ivec2 size;
    const std::vector<std::uint8_t> rgba = display.ReadFrame(size);
    int dark = 0, light = 0;
    // The sampled block is symmetrical about the middle of the screen, so it needs no flip between
    // top and bottom rows.
    for (int y = size.y / 2 - 100; y < size.y / 2 + 100; y += 2)
      for (int x = size.x / 2 - 300; x < size.x / 2 + 300; x += 2) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4];
        dark += p[0] < 60 && p[1] < 60 && p[2] < 80;
        light += p[0] > 220 && p[1] > 220 && p[2] > 220;
      }
    // Steps of 2 over 600 by 200 pixels give 30000 samples. More than two thirds must be dark for
    // the plate, and over 300 nearly white for the text, so a dark background alone does not pass.
    return dark > 20000 && light > 300;
  };
  frame();
  EXPECT_FALSE(hud->InventoryOpen());
  EXPECT_FALSE(panelShown());
  key(SDL_KEYDOWN);
  frame();
  EXPECT_TRUE(hud->InventoryOpen());
  key(SDL_KEYUP);
  frame();
  EXPECT_TRUE(hud->InventoryOpen()) << "the key toggles once per press";
  EXPECT_TRUE(panelShown());
  // What it lists: every kind held, with names, and the tools with their levels.
  const std::vector<GameHud::InventoryRow> rows = GameHud::InventoryRows(*ui);
  ASSERT_EQ(rows.size(), kAllResourceTypes.size() + kAllWeaponTypes.size());
  EXPECT_EQ(rows[2].title, "Blue gem");
  EXPECT_EQ(rows[2].amount, "5");
  EXPECT_EQ(rows.back().title, "Pick");
  EXPECT_EQ(rows.back().amount, "Level 3");
  // A second full press closes the panel, which shows that the release in between left the key
  // ready to toggle again.
  key(SDL_KEYDOWN);
  frame();
  key(SDL_KEYUP);
  frame();
  EXPECT_FALSE(hud->InventoryOpen());
  EXPECT_FALSE(panelShown());
  Assets::Clear();
  ResourcesHelper::ClearCaches();
}
