// The bundled demo played by the built-in player with and without the physics' skipping of pairs
// proven apart, and with its simulation made before or after the level builds: the same play to
// the bit each time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"
#include "player/UnitFixture.h"
#include "support/RunProgram.h"

namespace {

constexpr float kFrame = 0.02f;

struct Played {
  std::vector<std::uint64_t> poses;  // a hash of every body's pose, each second
  std::vector<std::string> lines;    // what the built-in player reported
  int frames = 0;
  bool won = false;
  engine::PhysicsWorld::PairTests counts;
  bool simulatingAfterBuild = false;
};

/// `simulationFirst`: the scene's simulation is made before the level builds (as the world once
/// made it with the scene) instead of at the first step.
Played PlayDemo(bool skip, bool simulationFirst = false) {
  unitfixture::HapticsProbe haptics;
  unitfixture::GameAssets assets;
  TempDir data;
  auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
  engine::SetPrefs(store.get());
  Hexsphere::planetInstances.clear();
  engine::Random::Seed(3);
  Played out;
  {
    LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
    engine::Scene scene(level.sceneName);
    if (simulationFirst) scene.Physics().Simulation();
    BuildLevel(scene, level);
    out.simulatingAfterBuild = scene.Physics().Simulating();
    scene.Physics().SetSkipApartPairs(skip);
    AutoPlayer bot(scene);
    bot.SetOutput([&](const std::string& line) { out.lines.push_back(line); });
    std::uint64_t hash = 1469598103934665603ull;
    for (; out.frames < static_cast<int>(600.0f / kFrame) && !bot.Won(); ++out.frames) {
      scene.Frame(kFrame);
      for (engine::Rigidbody* rb : scene.FindAll<engine::Rigidbody>()) {
        const glm::vec3 p = rb->GetTransform().Position();
        const glm::quat q = rb->GetTransform().Rotation();
        const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        for (float v : values) {
          std::uint32_t bits;
          std::memcpy(&bits, &v, sizeof bits);
          hash = (hash ^ bits) * 1099511628211ull;
        }
      }
      if (out.frames % 50 == 0) out.poses.push_back(hash);
    }
    out.won = bot.Won();
    out.counts = scene.Physics().PairTestCounts();
    scene.ApplicationQuit();
  }
  engine::SetPrefs(nullptr);
  return out;
}

}  // namespace

TEST(DemoPhysics, SkippingPairsProvenApartLeavesEveryStepOfThePlayAsItWas) {
  const Played full = PlayDemo(false);
  const Played skipping = PlayDemo(true);
  ASSERT_TRUE(full.won);
  EXPECT_EQ(full.counts.skipped, 0u);
  EXPECT_GT(skipping.counts.skipped * 2, skipping.counts.tested);  // most tests spared
  EXPECT_EQ(skipping.frames, full.frames);
  EXPECT_EQ(skipping.lines, full.lines);
  ASSERT_EQ(skipping.poses.size(), full.poses.size());
  for (std::size_t i = 0; i < full.poses.size(); ++i)
    ASSERT_EQ(skipping.poses[i], full.poses[i]) << "the bodies first differ within second " << i + 1;
}

// The level build registers its colliders and bodies without a simulation (so the physics module
// loads meanwhile); handed over at the first step they make the same play as a simulation that
// took each of them as it came.
TEST(DemoPhysics, ASimulationMadeAfterTheBuildPlaysAsOneMadeBeforeIt) {
  const Played late = PlayDemo(true);
  const Played first = PlayDemo(true, true);
  EXPECT_FALSE(late.simulatingAfterBuild) << "the build needed the simulation: the start waits for the module in it";
  EXPECT_TRUE(first.simulatingAfterBuild);
  ASSERT_TRUE(late.won);
  EXPECT_EQ(late.frames, first.frames);
  EXPECT_EQ(late.lines, first.lines);
  ASSERT_EQ(late.poses.size(), first.poses.size());
  for (std::size_t i = 0; i < first.poses.size(); ++i)
    ASSERT_EQ(late.poses[i], first.poses[i]) << "the bodies first differ within second " << i + 1;
}
