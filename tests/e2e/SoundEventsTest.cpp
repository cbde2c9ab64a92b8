// A whole won game of the demo level sounds its events: every kind of effect is heard, a tile
// opening and the win exactly as often as they happen, and loading the saved game is silent.
#include <gtest/gtest.h>

#include <string>

#include "app/LevelLoader.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SoundService.h"
#include "engine/storage/SettingsStore.h"
#include "planet/Hexsphere.h"

using engine::SoundEffect;

TEST(SoundEvents, AWonDemoGameSoundsEveryEventAndItsReloadIsSilent) {
  auto store = engine::SettingsStore::OpenInMemory();
  engine::SetPrefs(store.get());
  engine::NoSound heard;
  engine::SoundService::SetCurrent(&heard);
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  struct Restore {
    ~Restore() {
      engine::SoundService::SetCurrent(nullptr);
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
      engine::SetPrefs(nullptr);
    }
  } restore;
  engine::Random::Seed(1);  // as the program seeds it
  engine::Assets::SetRoot(std::string(HEXPLANET_SOURCE_DIR) + "/assets");
  const LevelFile level = ReadLevelFile(std::string(HEXPLANET_SOURCE_DIR) + "/levels/demo.json");
  int opened = 0;
  {
    Hexsphere::planetInstances.clear();
    engine::Scene scene(level.sceneName);
    BuildLevel(scene, level);
    AutoPlayer bot(scene);
    bot.SetOutput([&opened](const std::string& line) { opened += line.find("autoplay: opened ") == 0; });
    for (int frame = 0; frame < 60 * 1200 && !bot.Won(); ++frame) scene.Frame(1.0f / 60.0f);
    ASSERT_TRUE(bot.Won());
    for (int frame = 0; frame < 60 * 3; ++frame) scene.Frame(1.0f / 60.0f);  // the last pieces land
    scene.ApplicationQuit();  // saves
  }
  for (int i = 0; i < engine::kSoundEffectCount; ++i)
    EXPECT_GT(heard.played[i], 0) << engine::SoundEffectName(static_cast<SoundEffect>(i)) << " was never heard";
  EXPECT_EQ(heard.Played(SoundEffect::TileOpen), opened);
  EXPECT_EQ(heard.Played(SoundEffect::Win), 1);
  EXPECT_GE(heard.Played(SoundEffect::PickUp), heard.Played(SoundEffect::Chop)) << "every stroke lands pieces";

  // The saved game loads with its tiles open and the game won: nothing of that is heard again.
  heard.played = {};
  Hexsphere::planetInstances.clear();
  engine::Scene again(level.sceneName);
  BuildLevel(again, level);
  for (int frame = 0; frame < 60; ++frame) again.Frame(1.0f / 60.0f);
  EXPECT_EQ(heard.Played(SoundEffect::TileOpen), 0);
  EXPECT_EQ(heard.Played(SoundEffect::Win), 0);
  EXPECT_EQ(heard.Played(SoundEffect::CraftDone), 0);
}
