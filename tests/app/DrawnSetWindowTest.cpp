// What the window draws follows activation: the demo played in a window through the joystick
// searches nothing after its first frames, what leaves play leaves the frame at once, what comes
// into play shows in it, and HUD panels keep their order.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/controls/Joystick.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/HudPanel.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/Primitives.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/TextLabel.h"
#include "planet/Hexsphere.h"
#include "player/Player.h"
#include "support/TestDisplay.h"

namespace {

constexpr engine::Color kMarker{1.0f, 0.0f, 1.0f, 1.0f};

/// A window (offscreen, or the X server's under the second run of the window tests) with the
/// demo level loaded from a fresh store.
struct DemoWindow {
  DemoWindow() {
    engine::DisplayOptions options;
    options.vsync = false;
    if (!OpenTestDisplay(display, error, options)) return;
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
    engine::SetPrefs(store.get());
    Hexsphere::planetInstances.clear();
    engine::Random::Seed(3);
    const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
    scene = std::make_unique<engine::Scene>(level.sceneName);
    BuildLevel(*scene, level);
  }
  ~DemoWindow() {
    scene.reset();
    engine::SetPrefs(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // later tests in this process read info lines
  }
  void Frame() {
    scene->Frame(1.0f / 60.0f);
    display.RenderFrame(*scene);
  }
  /// Pixels of the last frame in the marker's colour, below the HUD's top row (its pickaxe is
  /// purple).
  int MarkerPixels() {
    glm::ivec2 size;
    const std::vector<std::uint8_t> rgba = display.ReadFrame(size);
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(size.x) * (size.y / 8) * 4; i + 3 < rgba.size(); i += 4)
      if (rgba[i] > rgba[i + 1] + 70 && rgba[i + 2] > rgba[i + 1] + 70) ++n;
    return n;
  }

  engine::Display display;
  std::string error;  // why no window opened
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory();
  std::unique_ptr<engine::Scene> scene;
};

void PushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

/// Writes its name into a shared list each time the HUD draws it.
class NamedPanel : public engine::HudPanel {
 public:
  std::vector<std::string>* drawn = nullptr;
  void OnHud(engine::HudPainter&) override { drawn->push_back(Name()); }
};

}  // namespace

TEST(Window, TheDemoPlayedThroughTheKeysSearchesNothingAfterItsFirstFrames) {
  DemoWindow w;
  if (!w.display.IsOpen()) GTEST_SKIP() << "no display to test on: " << w.error;
  Player* hero = w.scene->FindFirst<Player>();
  engine::Joystick* joystick = w.scene->FindFirst<engine::Joystick>();
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(joystick, nullptr);
  const glm::vec3 start = hero->GetTransform().Position();
  // The game's own loop: keys reach the character's joystick through the input layer, each frame
  // is drawn with its HUD, labels and bars.
  engine::DisplayLoopOptions options;
  options.fixedDelta = 1.0f / 60.0f;
  options.paced = false;
  options.pauseOnFocusLoss = false;
  options.maxFrames = 240;
  int frame = 0;
  bool steered = false;
  std::uint64_t last = 0;
  std::vector<std::string> searching;
  options.stopRequested = [&] {
    // Asked once before every frame: what ran since the last call is one whole frame drawn.
    const std::uint64_t now = w.scene->SearchCount();
    if (frame > 5 && now != last) searching.push_back("frame " + std::to_string(frame));
    last = now;
    if (frame == 1) PushKey(SDLK_w, true);
    if (frame == 120) PushKey(SDLK_w, false), PushKey(SDLK_d, true);
    if (frame == 239) PushKey(SDLK_d, false);
    if (joystick->Held()) steered = true;
    ++frame;
    return false;
  };
  const engine::DisplayLoopResult result = engine::RunDisplayLoop(w.display, *w.scene, options);
  EXPECT_EQ(result.frames, 240);
  EXPECT_TRUE(steered) << "the keys moved the joystick";
  EXPECT_GT(glm::distance(hero->GetTransform().Position(), start), 1.0f) << "the character walked";
  EXPECT_TRUE(searching.empty()) << searching.size() << " frames searched the scene, first "
                                 << (searching.empty() ? "" : searching.front());
}

TEST(Window, WhatIsDeactivatedOrDestroyedLeavesTheFrameAndWhatIsActivatedShows) {
  DemoWindow w;
  if (!w.display.IsOpen()) GTEST_SKIP() << "no display to test on: " << w.error;
  for (int i = 0; i < 10; ++i) w.Frame();
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(w.MarkerPixels(), 0) << "nothing in the level has the marker's colour";
  engine::Transform& eye = camera->GetTransform();
  // Each made the way the game makes its own, in front of the camera (children of it, so they
  // stay in view); each starts inactive, comes in mid-game, goes, comes back, and is destroyed.
  auto mesh = [&] {
    engine::SceneObject* o = w.scene->CreateObject("marker mesh", &eye);
    o->SetActive(false);
    o->GetTransform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    o->AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Box(glm::vec3(0.6f)));
    o->AddComponent<engine::MeshRenderer>()->SetColor(kMarker);
    return o;
  };
  auto sprite = [&] {
    engine::SceneObject* o = w.scene->CreateObject("marker sprite", &eye);
    o->SetActive(false);
    o->GetTransform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    auto image = std::make_shared<engine::Sprite>();
    image->size = {2, 2};
    image->pixels.assign(16, 255);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(image);
    r->SetColor(kMarker);
    return o;
  };
  auto text = [&] {
    engine::SceneObject* o = w.scene->CreateObject("marker text");
    o->SetActive(false);
    o->GetTransform().SetPosition({300.0f, 360.0f, 0.0f});
    auto* label = o->AddComponent<engine::TextLabel>("MMMM", engine::TextLabel::Space::Screen);
    label->SetColor(kMarker);
    label->SetFontSize(72.0f);
    return o;
  };
  struct Case {
    const char* what;
    std::function<engine::SceneObject*()> make;
  };
  for (const Case& c : {Case{"mesh", mesh}, Case{"sprite", sprite}, Case{"screen text", text}}) {
    SCOPED_TRACE(c.what);
    engine::SceneObject* o = c.make();
    w.Frame();
    EXPECT_EQ(w.MarkerPixels(), 0) << "inactive";
    o->SetActive(true);
    w.Frame();
    EXPECT_GT(w.MarkerPixels(), 100) << "activated mid-game";
    o->SetActive(false);
    w.Frame();
    EXPECT_EQ(w.MarkerPixels(), 0) << "deactivated";
    o->SetActive(true);
    w.Frame();
    EXPECT_GT(w.MarkerPixels(), 100) << "back";
    w.scene->Destroy(o);
    w.display.RenderFrame(*w.scene);  // before the frame's end finishes it
    EXPECT_EQ(w.MarkerPixels(), 0) << "destroyed, drawn before the end of the frame";
    w.Frame();
    EXPECT_EQ(w.MarkerPixels(), 0) << "destroyed";
  }
}

TEST(Window, PanelsOfEqualOrderDrawInTheOrderTheyWereAddedWhateverComesAndGoes) {
  DemoWindow w;
  if (!w.display.IsOpen()) GTEST_SKIP() << "no display to test on: " << w.error;
  std::vector<std::string> drawn;
  std::vector<engine::SceneObject*> panels;
  for (const char* name : {"a", "b", "c"}) {
    engine::SceneObject* o = w.scene->CreateObject(name);
    o->AddComponent<NamedPanel>()->drawn = &drawn;
    panels.push_back(o);
  }
  auto order = [&] {
    drawn.clear();
    w.Frame();
    return drawn;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
  panels[0]->SetActive(false);
  panels[1]->GetComponent<NamedPanel>()->SetEnabled(false);
  EXPECT_EQ(order(), (std::vector<std::string>{"c"}));
  panels[1]->GetComponent<NamedPanel>()->SetEnabled(true);
  panels[0]->SetActive(true);  // back in after the others: still drawn first
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
  panels[2]->GetComponent<NamedPanel>()->order = -1;
  EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b"}));
}
