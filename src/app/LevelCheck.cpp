// Proves a level winnable: the built-in player plays it headless from a fresh data directory.
#include "app/LevelCheck.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/LevelNpcs.h"
#include "app/LevelOpening.h"
#include "app/autoplay/AutoPlayer.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "engine/time/Time.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

/// A fresh folder under the system's temporary one, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "hexplanet-check-XXXXXX").string();
    if (ec) pattern = "/tmp/hexplanet-check-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// Puts back what the check changed, however it ends.
struct Restore {
  engine::LogLevel logLevel = engine::Log::MinimumLevel();
  ~Restore() {
    engine::AnalyticsOutbox::SetPath({});
    engine::SetPrefs(nullptr);
    engine::Log::SetMinimumLevel(logLevel);
    Hexsphere::planetInstances.clear();
  }
};

}  // namespace

LevelCheckResult CheckLevel(const LevelFile& level, const std::function<void(const std::string&)>& progress) {
  LevelCheckResult result;
  ScratchDir data;
  if (data.Path().empty()) {
    result.error = "cannot make a temporary data directory";
    return result;
  }
  Restore restore;
  std::unique_ptr<engine::SqliteSettingsStore> store;
  try {
    store = engine::SqliteSettingsStore::OpenFile(data.Path() + "/prefs.sqlite3");
  } catch (const engine::StoreError& e) {
    result.error = e.what();
    return result;
  }
  engine::SetPrefs(store.get());
  engine::AnalyticsOutbox::SetPath(data.Path() + "/analytics.jsonl");
  // The game's info lines would drown the autoplay's progress.
  engine::Log::SetMinimumLevel(std::max(engine::Log::MinimumLevel(), engine::LogLevel::Warning));
  // As a headless run of the program seeds it by default.
  engine::Random::Seed(1);
  Hexsphere::planetInstances.clear();
  {
    engine::Scene scene(level.sceneName);
    try {
      BuildLevel(scene, level);
    } catch (const LevelError& e) {
      result.error = e.what();
      return result;
    }
    AutoPlayer bot(scene);
    if (progress) bot.SetOutput(progress);
    for (CameraOrbit* orbit : scene.FindAll<CameraOrbit>()) orbit->steerWithView = false;
    // A player stuck this long opens nothing more: the rest of the time would only confirm it.
    int opened = 0;
    double lastOpening = 0.0;
    while (engine::Time::GameTime() + 1e-9 < kCheckSeconds && !bot.Won() &&
           engine::Time::GameTime() - lastOpening < kCheckStallSeconds) {
      scene.Frame(kFrameTime);
      if (bot.OpenedTiles() != opened) {
        opened = bot.OpenedTiles();
        lastOpening = engine::Time::GameTime();
      }
    }
    result.won = LevelWon(scene);
    result.opened = bot.OpenedTiles();
    result.hidden = bot.HiddenTiles();
    result.gameSeconds = engine::Time::GameTime();
    scene.ApplicationQuit();
  }
  store->Flush();
  return result;
}
