// The demo level in a window, walked to the rims of its open area: the character must still show
// in the frame, whatever walls stand between it and the camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/LevelLoader.h"
#include "engine/assets/Assets.h"
#include "engine/controls/Joystick.h"
#include "engine/log/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "planet/Hexsphere.h"
#include "player/Player.h"
#include "support/TestDisplay.h"

namespace {

constexpr engine::Color kMarker{1.0f, 0.0f, 1.0f, 1.0f};

bool Magenta(const std::uint8_t* p) { return p[0] > p[1] + 70 && p[2] > p[1] + 70; }

struct PrefsReset {
  ~PrefsReset() { engine::SetPrefs(nullptr); }
};

struct Walk {
  const char* key;
  glm::vec2 stick;
};

}  // namespace

TEST(Window, TheCharacterStaysInSightAfterWalkingToEachRimOfTheDemo) {
  engine::Display display;
  OPEN_TEST_DISPLAY_OR_SKIP(display);

  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct LevelBack {  // later tests in this process read info lines
    ~LevelBack() { engine::Log::SetMinimumLevel(engine::LogLevel::Info); }
  } levelBack;
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  const Walk walks[] = {{"W", {0, 1}}, {"S", {0, -1}}, {"A", {-1, 0}}, {"D", {1, 0}}};
  for (const Walk& walk : walks) {
    SCOPED_TRACE(std::string("holding ") + walk.key);
    Hexsphere::planetInstances.clear();
    auto store = engine::SettingsStore::OpenInMemory();  // a fresh start every walk
    engine::SetPrefs(store.get());
    const PrefsReset reset;
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    auto* stick = scene.FindFirst<engine::Joystick>();
    ASSERT_NE(stick, nullptr);
    // Held like a key from the start: the rims are reached within a few seconds.
    for (int frame = 0; frame < 60 * 3; ++frame) {
      stick->SetAxes(walk.stick.x, walk.stick.y);
      scene.Frame(1.0f / 60.0f);
      if (frame >= 60 * 3 - 20) display.RenderFrame(scene);  // drawn as the walk ends, as in play
    }
    if (const char* dir = std::getenv("HEXPLANET_SHOT_DIR"); dir && *dir) {  // the frame as played
      std::string shotError;
      EXPECT_TRUE(display.SaveScreenshot(std::string(dir) + "/rim-" + walk.key + ".png", shotError)) << shotError;
    }
    Player* player = scene.FindFirst<Player>();
    ASSERT_NE(player, nullptr);
    // One colour nothing else in the level has, so the frame tells the character's pixels apart.
    // The model's own vertex colours are dropped too, so every drawn pixel of it is that colour.
    for (auto* part : player->Object().GetComponentsInChildren<engine::MeshRenderer>(true)) {
      part->SetColor(kMarker);
      if (auto* filter = part->GetComponent<engine::MeshFilter>(); filter && filter->GetMesh()) {
        auto plain = std::make_shared<engine::Mesh>(*filter->GetMesh());
        plain->colors.clear();
        plain->MarkChanged();
        filter->SetMesh(plain);
      }
    }
    scene.Frame(1.0f / 60.0f);
    display.RenderFrame(scene);

    glm::ivec2 size;
    const std::vector<std::uint8_t> rgba = display.ReadFrame(size);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size.x) * size.y * 4);
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const engine::Transform& body = player->GetTransform();
    int seen = 0, inFrame = 0;
    std::string misses;
    for (float h : {-0.7f, -0.4f, -0.1f, 0.2f, 0.7f}) {  // the body from the knees up, and the head
      const glm::vec3 s = camera->WorldToScreenPoint(body.Position() + body.Up() * h);
      const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
      if (s.z <= 0.0f || x < 0 || y < 0 || x >= size.x || y >= size.y) continue;
      ++inFrame;
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4];
      if (Magenta(p)) ++seen;
      else misses += " " + std::to_string(h) + ":" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                     std::to_string(p[2]);
    }
    EXPECT_EQ(inFrame, 5) << "the camera keeps the character in the frame";
    EXPECT_GE(seen, 4) << "the character's pixels are hidden at" << misses;
  }
}
