// Cost of drawing the HUD panel once in scenes of 2,562 and 10,242 tile-sized objects, with the
// counters, an open craft menu, bars over objects and the frame rate shown (painting itself is free).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "crafting/Progress.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/HudPainter.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Slider.h"
#include "inventory/Inventory.h"
#include "inventory/ResourcesHelper.h"
#include "ui/GameUI.h"
#include "ui/hud/GameHud.h"
#include "ui/hud/HudTemplates.h"
#include "ui/hud/IconSprites.h"

namespace {

// Each drawing method only raises `calls` and drops its arguments, so a timed OnHud covers the
// HUD's own work: walking objects, laying out and formatting.
class NullPainter : public engine::HudPainter {
 public:
  long calls = 0;
  glm::vec2 ScreenSize() const override { return {1280, 720}; }
  void Rect(const glm::vec2&, const glm::vec2&, const engine::Color&, float) override { ++calls; }
  void Text(const glm::vec2&, const std::string&, const engine::Color&, float, engine::TextLabel::Alignment) override {
    ++calls;
  }
  // No font is loaded: a character counts as half the font size wide, so ten characters at size 20
  // measure 100 by 20. Layout that depends on text width gets the same answer in each iteration.
  glm::vec2 TextSize(const std::string& text, float size) const override {
    return {static_cast<float>(text.size()) * size * 0.5f, size};
  }
  void Image(const std::shared_ptr<const engine::Sprite>&, const glm::vec2&, const glm::vec2&,
             const engine::Color&) override {
    ++calls;
  }
  // False means "not pressed". Without clicks, no button action can alter the inventory or the
  // menu between iterations.
  bool Button(const std::string&, const glm::vec2&, const glm::vec2&, const engine::Color&) override {
    ++calls;
    return false;
  }
  void ProgressBar(const glm::vec2&, const glm::vec2&, float, const engine::Color&, const engine::Color&) override {
    ++calls;
  }
};

void BM_GameHudFrame(benchmark::State& state) {
  // Assets and resource caches are static, so they outlive a run. Clearing them here and again at
  // the end lets both scene sizes start from the same state.
  engine::Assets::Clear();
  ResourcesHelper::ClearCaches();
  IconSprites::Install();
  engine::Scene scene("bench-hud");
  GameUI* ui = nullptr;
  scene.Build([&] {
    engine::SceneObject* camera = scene.CreateObject("camera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({0, 0, -10});
    camera->GetTransform().LookAt({0, 0, 0});
    for (long i = 0; i < state.range(0); ++i) {
      engine::SceneObject* tile = scene.CreateObject("tile");
      tile->AddComponent<engine::MeshFilter>();
      tile->AddComponent<engine::MeshRenderer>();
    }
    for (int i = 0; i < 4; ++i) {
      engine::SceneObject* o = scene.CreateObject("station");
      // The four stations stand at x = -2, -1, 0 and 1, one unit up, in front of the camera at z =
      // -10 that looks at the origin.
      o->GetTransform().SetPosition({static_cast<float>(i) - 2.0f, 1, 0});
      auto* progress = o->AddComponent<Progress>();
      progress->progressBar = o->AddComponent<engine::Slider>();
    }
    ui = scene.CreateObject("GameUI")->AddComponent<GameUI>();
    HudTemplates::Install(*ui);
  });
  scene.Instantiate(HudTemplates::FrameRate());
  Inventory inventory;
  for (ResourceType type : kAllResourceTypes) ui->InventoryResources()->Binding(type, inventory.GetResourcesByType(type));
  for (WeaponType type : kAllWeaponTypes) {
    inventory.SetWeaponLevel(type, 1);
    ui->InventoryWeapons()->Binding(type, inventory.GetWeaponLevelByType(type));
  }
  for (ResourceType type : {ResourceType::Wood, ResourceType::Stone, ResourceType::Iron})
    inventory.AddResourceByType(type, 10);
  ResourceCraftStationMenuView* menu = ui->ResourceCraftStationMenu();
  // A single slot of 4 wood serves as both slot lists of both buttons. The inventory holds 10 wood
  // by now.
  const MultiCraftButton::SlotData slots{{ResourcesHelper::GetResourceSprite(ResourceType::Wood), 4}};
  menu->InitMinimalCraftButton(slots, slots);
  menu->InitMaximalCraftButton(slots, slots);
  menu->SetVisibility(true);
  menu->GetTransform().SetPosition({640, 400, 0});
  // 61 frames of 1/60 s make about 1.017 s of game time, so first-frame work and anything
  // refreshed once a second is over before timing starts.
  for (int i = 0; i < 61; ++i) scene.Frame(1.0f / 60.0f);

  GameHud* hud = ui->GetComponent<GameHud>();
  NullPainter painter;
  // Only the HUD pass is repeated. The scene gets no further frames, so each iteration draws the
  // same state.
  for (auto _ : state) hud->OnHud(painter);
  // The painter lives through the whole loop, so its total is divided by the iterations to give
  // the draw calls of one pass.
  state.counters["calls_per_frame"] = static_cast<double>(painter.calls) / static_cast<double>(state.iterations());
  engine::Assets::Clear();
  ResourcesHelper::ClearCaches();
}
BENCHMARK(BM_GameHudFrame)->Arg(2562)->Arg(10242)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
