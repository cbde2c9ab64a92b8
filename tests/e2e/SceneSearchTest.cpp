// The demo played headless through the character's joystick: once the first frames are past, no
// frame searches the whole scene (what per-frame code needs, it finds in registries).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/LevelLoader.h"
#include "e2e/Stick.h"
#include "engine/controls/Joystick.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "inventory/ResourceController.h"
#include "opening/HexOpeningCondition.h"
#include "planet/Hexsphere.h"
#include "player/Player.h"
#include "player/UnitFixture.h"

namespace {

// At 0.02 s a frame, the ten seconds played below come to 500 frames.
constexpr float kFrame = 0.02f;
constexpr int kFirstFrames = 5;  // starts and first lookups may search

/// The nearest of `things` to `from`, or nullptr.
template <class T>
T* Nearest(const std::vector<T*>& things, const glm::vec3& from) {
  // The null `best` lets the first thing in whatever its distance, so the starting 0 of
  // `bestDistance` is never compared. On a tie the earlier thing stays.
  T* best = nullptr;
  float bestDistance = 0.0f;
  for (T* t : things)
    if (const float d = glm::distance(t->GetTransform().Position(), from); !best || d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  return best;
}

}  // namespace

TEST(SceneSearches, TheDemoPlayedThroughTheJoystickSearchesNothingAfterItsFirstFrames) {
  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  // Declared after `store`, so it is destroyed before it: the preferences are unset while the
  // store still exists, also when an ASSERT leaves the test early.
  struct PrefsBack {
    ~PrefsBack() { engine::SetPrefs(nullptr); }
  } prefsBack;
  Hexsphere::planetInstances.clear();
  engine::Random::Seed(3);
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  auto scene = std::make_unique<engine::Scene>(level.sceneName);
  BuildLevel(*scene, level);
  scene->Frame(kFrame);
  Player* hero = scene->FindFirst<Player>();
  engine::Joystick* joystick = scene->FindFirst<engine::Joystick>();
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(joystick, nullptr);
  Stick stick(*joystick, hero->GetTransform());
  const glm::vec3 start = hero->GetTransform().Position();
  // Up to the nearest source (the swings, the drops, the counters), then on to the nearest holder.
  ResourceController* source = Nearest(scene->FindAll<ResourceController>(), start);
  HexOpeningCondition* holder = Nearest(scene->FindAll<HexOpeningCondition>(), start);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(holder, nullptr);
  // Both places are copied before play starts, so steering needs no lookup in the scene.
  const glm::vec3 sourceAt = source->GetTransform().Position(), holderAt = holder->GetTransform().Position();

  const ResourceType kind = source->GetResourceType();
  auto held = [&] { return hero->GetInventory().GetResourcesByType(kind).Value(); };
  const int heldAtStart = held();

  std::vector<std::string> searching;
  const int frames = static_cast<int>(10.0 / kFrame);
  for (int frame = 1; frame < frames; ++frame) {
    // Steers to the source until the held count changes, or until frame 375 of 500 if nothing was
    // gathered, then to the holder.
    stick.Toward(held() == heldAtStart && frame < frames * 3 / 4 ? sourceAt : holderAt);
    // The counter is read right before and after the frame, so only searches made inside `Frame`
    // count, not the test's own lookups above.
    const std::uint64_t before = scene->SearchCount();
    scene->Frame(kFrame);
    const std::uint64_t searches = scene->SearchCount() - before;
    // Frames 1 to 4 may search freely; from frame 5 on a single search is recorded.
    if (frame >= kFirstFrames && searches > 0)
      searching.push_back("frame " + std::to_string(frame) + ": " + std::to_string(searches));
  }
  stick.Release();
  // A character that stood still would give per-frame code little to look up, so the run must also
  // show that it gathered and moved away from the source.
  EXPECT_GT(held(), heldAtStart) << "the character gathered";
  EXPECT_GT(glm::distance(hero->GetTransform().Position(), sourceAt), 1.0f) << "and walked on";
  EXPECT_TRUE(searching.empty()) << searching.size() << " frames searched the scene, first "
                                 << (searching.empty() ? "" : searching.front());
}
