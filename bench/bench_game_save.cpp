// The game's whole save (with the store's durable commit) and its start-up load, for a level of
// 50 holders with 4 candidates each, 200 hidden tiles and a full inventory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/GameManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "planet/Hexsphere.h"
#include "planet/Tile.h"
#include "player/Player.h"

namespace {

constexpr int kHolders = 50;
constexpr int kHiddenTiles = 200;

std::filesystem::path FreshDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench_save_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Tiles 0..49 hold the holders; tiles 50..249 are hidden, each holder offering four of them.
void BuildLevel(engine::Scene& scene) {
  scene.Build([&] {
    auto* planet = scene.CreateObject("Planet")->AddComponent<Hexsphere>();
    planet->detailLevel = 3;
    planet->BuildPlanet();
    std::vector<HiddenTile*> hidden;
    for (int i = 0; i < kHiddenTiles; ++i)
      hidden.push_back(planet->tiles[static_cast<std::size_t>(kHolders + i)]->Object().AddComponent<HiddenTile>());
    for (int h = 0; h < kHolders; ++h) {
      auto* holder = planet->tiles[static_cast<std::size_t>(h)]->Object().AddComponent<HexOpeningCondition>();
      for (int c = 0; c < 4; ++c) {
        TileForOpening& candidate = holder->AddTileForOpening();
        candidate.nextTile = hidden[static_cast<std::size_t>(h * 4 + c)];
        candidate.AddCondition(ResourceType::Wood, 50);
        candidate.AddCondition(ResourceType::Stone, 20);
      }
    }
    scene.CreateObject("Player")->AddComponent<Player>();
  });
}

void AddManager(engine::Scene& scene) { scene.CreateObject("GameManager")->AddComponent<GameManager>(); }

// A played game: half the tiles open, conditions part-paid, every resource held.
void SaveAPlayedGame() {
  engine::Scene scene("Bench");
  BuildLevel(scene);
  AddManager(scene);
  scene.Frame(1.0f / 60.0f);
  Player* player = scene.FindFirst<Player>();
  for (ResourceType type : kAllResourceTypes) player->GetInventory().AddResourceByType(type, 123456);
  int index = 0;
  for (HiddenTile* tile : scene.FindAll<HiddenTile>())
    if (index++ % 2 == 0) tile->SetState(HiddenTileState{tile->Name(), true});
  for (HexOpeningCondition* holder : scene.FindAll<HexOpeningCondition>())
    for (auto& candidate : holder->tileForOpenings) candidate->AllConditions()[0]->SetActuallyValue(17);
  scene.ApplicationQuit();
}

struct StoreInDir {
  std::filesystem::path dir = FreshDir();
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::Open((dir / "prefs.sqlite3").string());
  StoreInDir() { engine::SetPrefs(store.get()); }
  ~StoreInDir() {
    engine::SetPrefs(nullptr);
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_SaveMyGame(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);  // the save logs each key it writes
  StoreInDir store;
  SaveAPlayedGame();
  engine::Scene scene("Bench");
  BuildLevel(scene);
  AddManager(scene);
  scene.Frame(1.0f / 60.0f);
  for (auto _ : state) scene.ApplicationPause(true);
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}

void BM_StartUpLoad(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  StoreInDir store;
  SaveAPlayedGame();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<engine::Scene>("Bench");
    BuildLevel(*scene);
    state.ResumeTiming();
    AddManager(*scene);           // creation: the map
    scene->Frame(1.0f / 60.0f);  // start: player, binding, candidates (and one frame of the scene)
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}

// The same first frame without a game manager: what the start-up figure includes besides loading.
void BM_FirstFrameAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<engine::Scene>("Bench");
    BuildLevel(*scene);
    state.ResumeTiming();
    scene->Frame(1.0f / 60.0f);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_FirstFrameAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveMyGame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
