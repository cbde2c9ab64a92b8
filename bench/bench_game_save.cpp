// The game's whole save (with the store's durable commit) and its start-up load, for a level of
// 50 holders with 4 candidates each, 200 hidden tiles and a full inventory. The save is timed
// beside a floor in this file: the same JSON texts written by hand from plain arrays and stored in
// one durable SQLite transaction of the same kind (WAL, synchronous=FULL, the same upsert),
// checked to store the very texts the game stores.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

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

// BuildLevel gives each holder four hidden tiles of its own, so kHiddenTiles must be at least 4 *
// kHolders, and the planet must yield at least kHolders + kHiddenTiles = 250 tiles.
constexpr int kHolders = 50;
constexpr int kHiddenTiles = 200;

// mkdtemp replaces the six X characters in place and creates the directory, so the pattern has to
// be a writable string. The caller owns the directory and removes it.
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
    // The hidden tiles come first because the candidates below point at them.
    for (int i = 0; i < kHiddenTiles; ++i)
      hidden.push_back(planet->tiles[static_cast<std::size_t>(kHolders + i)]->Object().AddComponent<HiddenTile>());
    for (int h = 0; h < kHolders; ++h) {
      auto* holder = planet->tiles[static_cast<std::size_t>(h)]->Object().AddComponent<HexOpeningCondition>();
      for (int c = 0; c < 4; ++c) {
        TileForOpening& candidate = holder->AddTileForOpening();
        // Holder h takes hidden[h * 4] to hidden[h * 4 + 3]. The last holder, 49, takes 196 to
        // 199, which are planet tiles 246 to 249, so no hidden tile is offered twice.
        candidate.nextTile = hidden[static_cast<std::size_t>(h * 4 + c)];
        candidate.AddCondition(ResourceType::Wood, 50);
        candidate.AddCondition(ResourceType::Stone, 20);
      }
    }
    scene.CreateObject("Player")->AddComponent<Player>();
  });
}

// Kept apart from BuildLevel so that BM_StartUpLoad can build the level untimed and then time the
// manager's creation.
void AddManager(engine::Scene& scene) { scene.CreateObject("GameManager")->AddComponent<GameManager>(); }

// A played game: half the tiles open, conditions part-paid, every resource held.
void SaveAPlayedGame() {
  // Writes to whichever store SetPrefs last named, so a StoreInDir must be alive before the call.
  engine::Scene scene("Bench");
  BuildLevel(scene);
  AddManager(scene);
  // The first frame runs the start-up work, so the changes below land on a level that is already
  // bound and loaded.
  scene.Frame(1.0f / 60.0f);
  Player* player = scene.FindFirst<Player>();
  for (ResourceType type : kAllResourceTypes) player->GetInventory().AddResourceByType(type, 123456);
  int index = 0;
  // Opens the tiles at even positions of the search result: 100 of the 200.
  for (HiddenTile* tile : scene.FindAll<HiddenTile>())
    if (index++ % 2 == 0) tile->SetState(HiddenTileState{tile->Name(), true});
  // Condition 0 is the Wood one, added first in BuildLevel, so each candidate stands at 17 of 50
  // while its Stone condition is left alone.
  for (HexOpeningCondition* holder : scene.FindAll<HexOpeningCondition>())
    for (auto& candidate : holder->tileForOpenings) candidate->AllConditions()[0]->SetActuallyValue(17);
  scene.ApplicationQuit();
}

// Makes a store on disk the current prefs for its own lifetime. Declare it before any scene that
// uses it, so that the scene is destroyed first. dir stays ahead of store because the store's
// initializer reads it.
struct StoreInDir {
  std::filesystem::path dir = FreshDir();
  std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::Open((dir / "prefs.sqlite3").string());
  StoreInDir() { engine::SetPrefs(store.get()); }
  // The order matters: the global pointer is cleared before the store it names is freed, and the
  // database is closed before its directory is deleted.
  ~StoreInDir() {
    engine::SetPrefs(nullptr);
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// ---- the floor ----------------------------------------------------------------------------

struct PlainCondition {
  int type, target, actual;
};
// The outer vector has one entry per candidate, the inner one that candidate's conditions.
struct PlainHolder {
  std::string id;
  std::vector<std::vector<PlainCondition>> candidates;
};
// Keeps the store's keys next to the values, and pairs in vectors rather than maps, so the texts
// can be rebuilt in the order the game wrote them.
struct PlainSave {
  std::string holdersKey, playerKey, playerId;
  std::vector<std::string> emptyListKeys;
  std::vector<PlainHolder> holders;
  std::vector<std::pair<int, int>> resources, weapons;
};

// What the game stored, read into plain arrays (not timed: it only gives the floor its input).
PlainSave ReadPlain(engine::SettingsStore& store) {
  PlainSave plain;
  for (const engine::StoredEntry& e : store.List()) {
    const nlohmann::json j = nlohmann::json::parse(e.value);
    // rfind with position 0 can match only at the start, so this is a prefix test. The full key is
    // kept, whatever follows the prefix.
    if (e.key.rfind("allHexOpeningCondition", 0) == 0) {
      plain.holdersKey = e.key;
      for (const auto& h : j["Items"]) {
        PlainHolder& holder = plain.holders.emplace_back();
        holder.id = h["id"];
        for (const auto& c : h["tilesForOpening"]) {
          auto& conditions = holder.candidates.emplace_back();
          for (const auto& k : c["conditions"]) conditions.push_back({k["resourceType"], k["targetValue"], k["actuallyValue"]});
        }
      }
    } else if (e.key == "player") {
      plain.playerKey = e.key;
      plain.playerId = j["id"];
      for (const auto& r : j["inventory"]["resources"]) plain.resources.emplace_back(r["key"], r["value"]);
      for (const auto& w : j["inventory"]["weapons"]) plain.weapons.emplace_back(w["key"], w["value"]);
    } else {
      plain.emptyListKeys.push_back(e.key);  // this level has no machines, NPCs or opened tiles
    }
  }
  return plain;
}

// The longest 32-bit value, -2147483648, needs 11 characters and a terminator, so 16 bytes are
// enough.
void Append(std::string& out, int n) {
  char digits[16];
  const int len = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<std::size_t>(len));
}

// Emits compact JSON with members in the game's order, since BM_SaveMyGame compares the texts byte
// for byte. Ids are copied without escaping, so they must not contain quotes, backslashes or
// control characters.
std::string HoldersText(const PlainSave& s) {
  std::string out = "{\"Items\":[";
  for (std::size_t h = 0; h < s.holders.size(); ++h) {
    if (h) out += ',';
    out += "{\"id\":\"" + s.holders[h].id + "\",\"tilesForOpening\":[";
    for (std::size_t c = 0; c < s.holders[h].candidates.size(); ++c) {
      // The first element of a list opens without a comma and later ones bring their own, so no
      // trailing comma has to be removed.
      out += c ? ",{\"conditions\":[" : "{\"conditions\":[";
      const auto& conditions = s.holders[h].candidates[c];
      for (std::size_t k = 0; k < conditions.size(); ++k) {
        out += k ? ",{\"resourceType\":" : "{\"resourceType\":";
        Append(out, conditions[k].type);
        out += ",\"targetValue\":";
        Append(out, conditions[k].target);
        out += ",\"actuallyValue\":";
        Append(out, conditions[k].actual);
        out += '}';
      }
      out += "]}";
    }
    out += "]}";
  }
  return out + "]}";
}

// The pairs (0, 5) and (1, 7) become [{"key":0,"value":5},{"key":1,"value":7}]; an empty list
// becomes [].
std::string PairsText(const std::vector<std::pair<int, int>>& pairs) {
  std::string out = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    out += i ? ",{\"key\":" : "{\"key\":";
    Append(out, pairs[i].first);
    out += ",\"value\":";
    Append(out, pairs[i].second);
    out += '}';
  }
  return out + "]";
}

std::string PlayerText(const PlainSave& s) {
  return "{\"id\":\"" + s.playerId + "\",\"inventory\":{\"resources\":" + PairsText(s.resources) +
         ",\"weapons\":" + PairsText(s.weapons) + "}}";
}

std::vector<std::pair<std::string, std::string>> FloorTexts(const PlainSave& s) {
  std::vector<std::pair<std::string, std::string>> texts = {{s.holdersKey, HoldersText(s)}, {s.playerKey, PlayerText(s)}};
  // ReadPlain kept only the keys of these entries. If one held more than an empty list, the
  // comparison in BM_SaveMyGame would report it.
  for (const std::string& key : s.emptyListKeys) texts.emplace_back(key, "{\"Items\":[]}");
  return texts;
}

// The same texts through the JSON library the game uses, from the same plain arrays.
std::vector<std::pair<std::string, std::string>> LibraryTexts(const PlainSave& s) {
  using Json = nlohmann::ordered_json;
  // ordered_json keeps members as inserted. The default json type sorts them by name, which would
  // put actuallyValue before resourceType and break the match with the game's text.
  Json holders = Json::array();
  for (const PlainHolder& h : s.holders) {
    Json candidates = Json::array();
    for (const auto& conditions : h.candidates) {
      Json list = Json::array();
      for (const PlainCondition& c : conditions)
        list.push_back(Json{{"resourceType", c.type}, {"targetValue", c.target}, {"actuallyValue", c.actual}});
      // The double braces make an object with one member; single braces would make a two-element
      // array of the name and the list.
      candidates.push_back(Json{{"conditions", std::move(list)}});
    }
    holders.push_back(Json{{"id", h.id}, {"tilesForOpening", std::move(candidates)}});
  }
  const auto pairs = [](const std::vector<std::pair<int, int>>& from) {
    Json list = Json::array();
    for (const auto& [key, value] : from) list.push_back(Json{{"key", key}, {"value", value}});
    return list;
  };
  const Json player = {{"id", s.playerId}, {"inventory", {{"resources", pairs(s.resources)}, {"weapons", pairs(s.weapons)}}}};
  std::vector<std::pair<std::string, std::string>> texts = {{s.holdersKey, Json{{"Items", std::move(holders)}}.dump()},
                                                             {s.playerKey, player.dump()}};
  // Json::array() is spelled out because a default-constructed value would be written as null
  // instead of [].
  for (const std::string& key : s.emptyListKeys) texts.emplace_back(key, Json{{"Items", Json::array()}}.dump());
  return texts;
}

// The same table and upsert as the game's store, written in one durable transaction.
struct FloorStore {
  std::filesystem::path dir = FreshDir();
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;

  FloorStore() {
    if (sqlite3_open((dir / "floor.sqlite3").c_str(), &db) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode, FULL syncs the log at every commit; NORMAL would leave that sync out and make
    // the floor cheaper than a durable save.
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), value)");
    // Prepared once and reused by every Save. The first Save inserts the rows and later ones
    // update them, so the table does not grow with the iterations.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, kind, value) VALUES (?1, 'text', ?2) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
  }
  // The statement is finalized first because sqlite3_close refuses to close a connection that
  // still has one.
  ~FloorStore() {
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
  }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  // All rows share one transaction, so a save pays for one durable commit however many keys it
  // has.
  void Save(const std::vector<std::pair<std::string, std::string>>& texts) {
    Exec("BEGIN IMMEDIATE");
    for (const auto& [key, text] : texts) {
      // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so the texts must stay
      // alive and unchanged until the row has been stepped.
      sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      if (sqlite3_step(upsert) != SQLITE_DONE) std::abort();
      // A stepped statement must be reset before new values can be bound for the next row.
      sqlite3_reset(upsert);
    }
    Exec("COMMIT");
  }
};

template <typename F>
double Seconds(F&& f) {
  const auto begin = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_SaveMyGame(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);  // the save logs each key it writes
  StoreInDir store;
  SaveAPlayedGame();
  // A second scene loads the played game from the store, so the timed saves work on loaded state.
  engine::Scene scene("Bench");
  BuildLevel(scene);
  AddManager(scene);
  scene.Frame(1.0f / 60.0f);
  // Saves once before the timing, so the store holds this scene's own texts for ReadPlain to pick
  // up.
  scene.ApplicationPause(true);
  const PlainSave plain = ReadPlain(*store.store);
  // Both floors must reproduce the game's texts exactly, or the ratios would compare different
  // work. A mismatch ends the benchmark before its loop.
  for (const auto& texts : {FloorTexts(plain), LibraryTexts(plain)})
    for (const auto& [key, text] : texts)
      if (store.store->GetString(key) != text) {
        state.SkipWithError(("the floor's text for " + key + " differs from the game's").c_str());
        return;
      }
  FloorStore floor;
  double game = 0.0, library = 0.0, byHand = 0.0;
  for (auto _ : state) {
    // The three saves alternate within one iteration, so a slow spell of the machine tends to
    // touch all of them.
    const double g = Seconds([&] { scene.ApplicationPause(true); });
    // The texts are built inside the timed call, since the game's save also has to produce its
    // JSON.
    library += Seconds([&] { floor.Save(LibraryTexts(plain)); });
    byHand += Seconds([&] { floor.Save(FloorTexts(plain)); });
    game += g;
    // Only the game's save counts as the benchmark's time; the two floors show up in the counters
    // alone.
    state.SetIterationTime(g);
  }
  // vs_floor: against the same JSON library and transaction; vs_hand_written: against texts
  // written by hand, the lowest the save could go.
  state.counters["vs_floor"] = game / library;
  // A ratio of totals over all iterations: 6 ms for the game against 4 ms by hand gives 1.5.
  state.counters["vs_hand_written"] = game / byHand;
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}

void BM_StartUpLoad(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  StoreInDir store;
  SaveAPlayedGame();
  // Each iteration loads the same saved game into a new scene; building the level and destroying
  // the scene fall in the paused stretches.
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<engine::Scene>("Bench");
    BuildLevel(*scene);
    state.ResumeTiming();
    AddManager(*scene);           // creation: the map
    scene->Frame(1.0f / 60.0f);  // start: player, binding, candidates (and one frame of the scene)
    state.PauseTiming();
    scene.reset();
    // The timer has to be running again when the iteration ends, because the benchmark loop stops
    // it itself after the last one.
    state.ResumeTiming();
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}

// The same first frame without a game manager: what the start-up figure includes besides loading.
void BM_FirstFrameAlone(benchmark::State& state) {
  // Follows the steps of BM_StartUpLoad without AddManager, so the difference between the two
  // figures approximates the cost of loading.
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
// UseManualTime makes the report use the values given to SetIterationTime; without it the floors'
// time would be included.
BENCHMARK(BM_SaveMyGame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
