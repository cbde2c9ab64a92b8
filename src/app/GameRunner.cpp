#include "app/GameRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/AnalyticsUplink.h"
#include "app/ConsentPrompt.h"
#include "app/DataDir.h"
#include "app/DisplayModule.h"
#include "app/InstallDir.h"
#include "app/LevelLoader.h"
#include "app/LevelNpcs.h"
#include "app/LevelOpening.h"
#include "app/NewPlanet.h"
#include "app/PhysicsModule.h"
#include "app/SettingsInGame.h"
#include "app/Signals.h"
#include "app/StartClock.h"
#include "app/autoplay/AutoPlayer.h"
#include "core/GameManager.h"
#include "planet/Hexsphere.h"
#include "engine/assets/Assets.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/services/PlayerSettings.h"
#include "engine/services/Random.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "engine/time/Time.h"
#include "player/CameraOrbit.h"

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

// While playing, a write waits only briefly for another program's lock on the store: one that
// fails waits for the next save instead of stalling frames. The quit's save waits the full time.
constexpr int kPlayWriteWaitMs = 50;

// Quitting spends at most this long sending queued analytics; the rest goes at the next start.
constexpr double kAnalyticsDrainSeconds = 2.0;

bool NewGameStarted(engine::Scene& scene);
bool NewPlanetRequested(engine::Scene& scene);

// ---- display side -------------------------------------------------------------------------

/// True when there is something a window could open on (or the user picked a video driver).
bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

/// "settings: sound 80% (effects 100%), window 1280x720, interface scale 100%", as a window opens.
std::string SettingsLine(const engine::PlayerSettings& s) {
  char line[200];
  std::snprintf(line, sizeof line, "settings: sound %.0f%% (effects %.0f%%)%s, %s %dx%d, interface scale %.0f%%%s%s",
                s.sound.master * 100.0f, s.sound.effects * 100.0f, s.sound.muted ? " muted" : "",
                s.fullscreen ? "fullscreen, window" : "window", s.windowWidth, s.windowHeight,
                s.interfaceScale * 100.0f, s.goalHints ? "" : ", goal hints off",
                !s.fpsCounter ? "" : *s.fpsCounter ? ", frame rate shown" : ", frame rate hidden");
  return line;
}

/// Plays in a window in real time until it closes or `--seconds` of game time pass. Returns false,
/// after one line on stderr, when no window can open: the caller then runs headless.
bool RunWindowed(const CommandLine& cl, std::unique_ptr<engine::Scene>& current,
                 const std::function<bool()>& reloadIfNewGame, engine::PlayerSettings& settings, int& status) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "hexplanet: no display (DISPLAY and WAYLAND_DISPLAY are unset), running headless\n");
    return false;
  }
  std::string error;
  DisplayModule* module = LoadDisplayModule(error);
  if (!module) {
    std::fprintf(stderr, "hexplanet: no display (%s), running headless\n", error.c_str());
    return false;
  }
  WindowedRun run;
  run.gameSeconds = cl.seconds;
  run.playerInput = !cl.autoplay;  // the built-in player steers
  run.screenshotPath = cl.screenshotPath;
  run.scene = &current;
  run.stopRequested = [&current] {
    return Signals::QuitRequested() || NewGameStarted(*current) || NewPlanetRequested(*current);
  };
  run.reloadIfNewGame = reloadIfNewGame;
  engine::Log::Info(SettingsLine(settings));
  run.settings = &settings;
  run.settingsChanged = [&current](const engine::PlayerSettings& s) { ApplySettingsToGame(*current, s); };
  return module->RunWindowed(run, status);
}

/// True once the player confirmed a new game in this scene: its save is cleared, it is to be reloaded.
// Asked every frame: the manager is looked up once, not searched for in the scene each time.
GameManager* SceneManager(engine::Scene& scene) {
  struct Lookup {
    engine::Ref<GameManager> manager;
  };
  engine::Ref<GameManager>& manager = scene.Local<Lookup>().manager;
  if (!manager || !manager->Object().ActiveInHierarchy()) manager = scene.FindFirst<GameManager>();
  return manager.Get();
}

bool NewGameStarted(engine::Scene& scene) {
  const GameManager* manager = SceneManager(scene);
  return manager && manager->NewGameStarted();
}

/// True once the player asked for a new planet in this scene (its game is saved).
bool NewPlanetRequested(engine::Scene& scene) {
  const GameManager* manager = SceneManager(scene);
  return manager && manager->NewPlanetRequested();
}

/// Draws the scene once on an offscreen surface and writes it; false after one line on stderr.
bool WriteOffscreenScreenshot(engine::Scene& scene, const std::string& path) {
  std::string error;
  DisplayModule* module = LoadDisplayModule(error);
  if (!module || !module->WriteOffscreenScreenshot(scene, path, error)) {
    std::fprintf(stderr, "hexplanet: screenshot failed: %s\n", error.c_str());
    return false;
  }
  return true;
}

/// The start-up figure: kept for the summary and told on the debug log as the first frame ends.
void NoteFirstFrame(RunSummary& summary) {
  summary.firstFrameMs = startclock::SinceProcessStartMs();
  if (!summary.firstFrameMs) return;
  char line[120];
  std::snprintf(line, sizeof line, "first frame %.3f ms after the process started (%.3f ms before main)",
                *summary.firstFrameMs, startclock::BeforeMainMs().value_or(0.0));
  engine::Log::Debug(line);
}

}  // namespace

std::string SummaryJson(const RunSummary& s) {
  nlohmann::ordered_json j;
  j["level"] = s.level;
  j["game_seconds"] = std::round(s.gameSeconds * 1000.0) / 1000.0;
  j["wall_seconds"] = std::round(s.wallSeconds * 1000.0) / 1000.0;
  j["frames"] = s.frames;
  j["tiles_opened"] = s.tilesOpened;
  j["won"] = s.won;
  if (s.firstFrameMs) j["first_frame_ms"] = std::round(*s.firstFrameMs * 1000.0) / 1000.0;
  return j.dump();
}

int RunGame(const CommandLine& cl) {
  Signals::InstallQuitHandlers();  // SIGINT and SIGTERM quit (and save) like closing the window
  std::string error, dirWarning;
  // Levels and weapon configurations both come from here; playing without them is never silent.
  const std::optional<std::string> installDir = FindInstallDir(error);
  if (!installDir) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  if (!PrepareDataDir(cl.dataDir, error, dirWarning)) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  // One game per data directory, before the store is opened; held until the process ends.
  DataDirLock lock;
  if (!lock.Acquire(cl.dataDir, 0.0, error)) {
    std::fprintf(stderr, "hexplanet: %s\n", error.c_str());
    return 1;
  }
  LevelFile level;
  try {
    level = ReadLevelFile(cl.levelPath.empty() ? DefaultLevelPath(*installDir) : cl.levelPath);
  } catch (const LevelError& e) {
    std::fprintf(stderr, "hexplanet: %s\n", e.what());
    return 1;
  }

  const std::string storePath = cl.dataDir + "/prefs.sqlite3";
  std::unique_ptr<engine::SqliteSettingsStore> store;
  try {
    store = engine::SqliteSettingsStore::OpenFileMadeOnFirstWrite(storePath);
  } catch (const engine::StoreError& e) {
    std::fprintf(stderr, "hexplanet: %s\n", e.what());
    return 1;
  }
  const int fullWriteWaitMs = store->WriteWaitMs();
  store->SetWriteWaitMs(kPlayWriteWaitMs);
  engine::SetPrefs(store.get());

  // --log-level is for the console; the file keeps its own level (info unless told otherwise).
  engine::Log::SetMinimumLevel(std::min(cl.logLevel, cl.fileLogLevel));
  auto console = std::make_shared<engine::ConsoleLogSink>();
  console->SetMinimumLevel(cl.logLevel);
  auto file = std::make_shared<engine::FileLogSink>(cl.dataDir + "/hexplanet.log");
  file->SetMinimumLevel(cl.fileLogLevel);
  engine::Log::AddSink(console);
  if (file->IsOpen())
    engine::Log::AddSink(file);
  else
    engine::Log::Warning("cannot write the log file " + cl.dataDir + "/hexplanet.log (" + file->OpenError() +
                         "); logging to the console only");
  if (!dirWarning.empty()) engine::Log::Warning(dirWarning);
  engine::Random::Seed(cl.seed);
  engine::Assets::SetRoot(*installDir + "/assets");
  engine::AnalyticsOutbox::SetPath(cl.dataDir + "/analytics.jsonl");
  // The writes of a start (install id, first-run date, session count...) share one commit, made
  // once the first frame has run; one that fails waits for the next save like any other.
  std::optional<engine::StoreTransaction> startWrites(std::in_place, *store);
  auto commitStartWrites = [&startWrites] {
    if (!startWrites) return;
    startWrites->Commit();
    startWrites.reset();
  };
  AnalyticsUplink analytics;
  analytics.Begin(*store, cl.headless);
  engine::PlayerSettings settings = engine::PlayerSettings::Load(*store);

  RunSummary summary;
  int status = 0;
  summary.level = level.sceneName;
  auto wallStart = std::chrono::steady_clock::now();
  {
    std::unique_ptr<AutoPlayer> bot;
    std::unique_ptr<engine::Scene> scene;
    // Builds the level in a fresh scene (the first time, and after a confirmed new game, whose
    // cleared save the old scene must not write again: it is dropped without quitting).
    auto load = [&]() -> bool {
      bot.reset();
      scene.reset();
      Hexsphere::planetInstances.clear();
      scene = std::make_unique<engine::Scene>(summary.level);
      try {
        BuildLevel(*scene, level);
      } catch (const LevelError& e) {
        std::fprintf(stderr, "hexplanet: %s\n", e.what());
        return false;
      }
      ApplySettingsToGame(*scene, settings);
      if (cl.autoplay) {
        bot = std::make_unique<AutoPlayer>(*scene);
        // The built-in player steers in the character's frame; turning the view must not bend its walk.
        for (CameraOrbit* orbit : scene->FindAll<CameraOrbit>()) orbit->steerWithView = false;
      }
      if (!cl.headless && analytics.WantsConsent())
        AddConsentPrompt(*scene, analytics.Endpoint(), [&analytics](bool yes) { analytics.Answer(yes); });
      return true;
    };
    bool built = load();
    // The physics module has loaded meanwhile; one that cannot be used ends the run with nothing kept.
    if (std::string why; built && !FinishLoadingPhysicsModule(why)) {
      std::fprintf(stderr, "hexplanet: %s\n", why.c_str());
      startWrites.reset();
      built = false;
    }
    auto reloadIfNewGame = [&]() -> bool {
      if (Signals::QuitRequested()) return false;
      if (NewPlanetRequested(*scene)) {
        // This level's game was saved with the request; the next planet gets its own save.
        const std::uint32_t seed = TakeNextPlanetSeed();
        engine::Log::Info("Making planet " + std::to_string(seed));
        std::string planetError;
        std::optional<std::string> path = MakePlanetFile(OwnProgramPath(), cl.dataDir, seed, planetError);
        try {
          if (path) level = ReadLevelFile(*path);
        } catch (const LevelError& e) {
          planetError = e.what();
          path.reset();
        }
        if (path) {
          summary.level = level.sceneName;
          engine::Log::Info("Playing planet " + std::to_string(seed) + " (seed " + std::to_string(seed) + "), saved as " +
                            level.sceneName);
        } else {
          engine::Log::Error("New planet: " + planetError + "; " + summary.level + " is played on");
        }
        built = load();
        return built;
      }
      if (!NewGameStarted(*scene)) return false;
      engine::Log::Info("Loading " + summary.level + " for a new game");
      built = load();
      return built;
    };
    if (!built) {
      commitStartWrites();
      scene.reset();
      analytics.End(0.0);
      engine::AnalyticsOutbox::SetPath({});
      engine::Log::ClearSinks();
      engine::SetPrefs(nullptr);
      return 1;
    }
    if (!cl.headless) commitStartWrites();
    if (cl.headless || !RunWindowed(cl, scene, reloadIfNewGame, settings, status)) {
      const double limit = cl.seconds.value_or(kDefaultHeadlessSeconds);
      // The built-in player's game is over once it has won.
      do {
        while (!Signals::QuitRequested() && engine::Time::GameTime() + 1e-9 < limit && !(bot && bot->Won()) &&
               !NewGameStarted(*scene) && !NewPlanetRequested(*scene)) {
          scene->Frame(kHeadlessFrameTime);
          // The start's commit is not part of the frame: the figure is taken before it.
          if (!summary.firstFrameMs) NoteFirstFrame(summary);
          commitStartWrites();
        }
        commitStartWrites();
      } while (reloadIfNewGame());
      if (built && !cl.screenshotPath.empty() && !WriteOffscreenScreenshot(*scene, cl.screenshotPath)) status = 1;
    }
    if (!built) {
      bot.reset();
      scene.reset();
      analytics.End(0.0);
      engine::AnalyticsOutbox::SetPath({});
      engine::Log::ClearSinks();
      engine::SetPrefs(nullptr);
      return 1;
    }
    Signals::ReportQuit();
    summary.won = LevelWon(*scene);
    summary.tilesOpened = OpenedTileCount(*scene);
    store->SetWriteWaitMs(fullWriteWaitMs);
    scene->ApplicationQuit();
    bot.reset();
    summary.gameSeconds = engine::Time::GameTime();
    summary.frames = engine::Time::FrameCount();
    scene.reset();
  }
  analytics.End(kAnalyticsDrainSeconds);
  // Writes that failed during play or the quit get one more full try; what still fails is lost.
  const bool saved = store->Flush();
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  engine::AnalyticsOutbox::SetPath({});
  engine::Log::ClearSinks();
  engine::SetPrefs(nullptr);
  if (!saved) {
    std::fprintf(stderr, "hexplanet: the game could not be saved to %s: %s\n", storePath.c_str(),
                 store->LastError().c_str());
    status = 1;
  }
  std::printf("%s\n", SummaryJson(summary).c_str());
  return status;
}
