// Every key the game writes, damaged in each of a table of ways, then the real game started on
// it: it starts, tells each damaged key in at most one line, opens no tile that was closed, loses
// no count that was readable, and the damaged text survives the next save.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

using engine::StoredEntry;
using engine::StoredKind;

// What a game played for a while leaves in its store (made once, by the built-in player).
const std::vector<StoredEntry>& Played() {
  // The lambda runs the program once, on the first call, and every later test reuses the same
  // list. EXPECT is used and not ASSERT because a fatal assertion can only return from a function
  // that returns void.
  static const std::vector<StoredEntry> entries = [] {
    TempDir data;
    ProgramResult run = RunHexplanet({"--headless", "--autoplay", "--seconds", "60", "--data-dir", data.Path(),
                                      "--log-level", "error"});
    EXPECT_EQ(run.status, 0) << run.err;
    return engine::SettingsStore::Open(data.File("prefs.sqlite3"))->List();
  }();
  return entries;
}

// The keys the game writes; JSON records first.
const std::vector<std::string> kRecordKeys = {"player", "allHexOpeningConditiondemo", "openedTilesdemo",
                                              "npcsdemo", "resource_machinesdemo", "weapon_machinesdemo"};
// DamagesOf picks the damages of these keys by parts of their names, so a key stored as text has
// to match one of the names it looks for. A new key that the played game stores must be added here
// or to kRecordKeys, otherwise TheTableCoversEveryKeyTheGameWrites fails.
const std::vector<std::string> kValueKeys = {
    "AnalyticsTimerService.firstRunDate",        "AnalyticsTimerService.totalTime",
    "AnalyticsTimerService.lastSessionTimeStorage", "AnalyticsTimerService.lastReportedMinutes",
    "AnalyticsTimerService.numSessions",         "AnalyticsTimerService.lastReportedDay",
    "TutorialAnalytics.step",                    "TutorialAnalytics.get_resource_wood",
    "SHOW_RATE",                                 "Settings.analyticsInstallId"};
// Of the stored values, these are read by every start (the others only on some events).
const std::set<std::string> kReadAtStart = {"AnalyticsTimerService.firstRunDate", "AnalyticsTimerService.totalTime",
                                            "AnalyticsTimerService.lastSessionTimeStorage",
                                            "AnalyticsTimerService.lastReportedMinutes", "TutorialAnalytics.step"};

bool IsRecordKey(const std::string& key) {
  for (const auto& k : kRecordKeys)
    if (k == key) return true;
  return false;
}

// Gives a copy of the entry, or nullopt for a key the played game never stored; DamagesOf accepts
// both, so such keys are tested too.
std::optional<StoredEntry> Find(const std::vector<StoredEntry>& entries, const std::string& key) {
  for (const auto& e : entries)
    if (e.key == key) return e;
  return std::nullopt;
}

// One way to damage a key. The text form is used for every kind; Write turns it into a number for
// Int and Float.
struct Damage {
  std::string name;
  StoredKind kind;
  std::string text;
};

// Replaces every match, and "$1" in `with` stands for the first group: `"key":3` becomes
// `"key":42` with "$1:42". Text without a match comes back unchanged.
std::string Replace(const std::string& text, const std::string& pattern, const std::string& with) {
  return std::regex_replace(text, std::regex(pattern), with);
}

// Builds the damages for one key. Record keys get broken JSON and edits of what the played game
// stored; other keys get values that are malformed, out of range or of another kind.
std::vector<Damage> DamagesOf(const std::string& key, const std::optional<StoredEntry>& played) {
  using K = StoredKind;
  std::vector<Damage> damages;
  if (IsRecordKey(key)) {
    // Stays empty if the key was never stored. The edits made from it are then empty as well, and
    // the filter at the end drops them.
    const std::string base = played ? played->value : std::string();
    // The "duplicates" edit cuts the closing brace and adds members again: `{"Items":["a"]}`
    // becomes `{"Items":["a"],"Items":[],"id":"x"}`. It needs a base longer than "{}", since
    // otherwise the result would start with a stray comma and be plain bad JSON.
    damages = {{"not JSON", K::Text, "abc"},
               {"empty object", K::Text, "{ }"},
               {"wrong wrapper", K::Text, R"({"items":[]})"},
               {"wrong types", K::Text, key == "player" ? R"({"id":5,"inventory":[1]})" : R"({"Items":5})"},
               {"items not objects", K::Text, key == "player" ? R"({"id":"Player","inventory":{"resources":[7,"x"]}})"
                                                              : R"({"Items":[7,"x",null]})"},
               {"negative", K::Text, Replace(base, R"(:\d+)", ":-7")},
               {"huge", K::Text, Replace(base, R"(:\d+)", ":99999999999999")},
               {"NaN", K::Text, Replace(base, R"(:\d+)", ":NaN")},
               {"out-of-range enumerations", K::Text, Replace(base, R"(("resourceType"|"key"):\d+)", "$1:42")},
               {"duplicates", K::Text, base.size() > 2 ? base.substr(0, base.size() - 1) + R"(,"Items":[],"id":"x"})"
                                                       : std::string()},
               {"wrong kind", K::Int, "5"}};
  } else {
    const bool text = key.find("firstRunDate") != std::string::npos || key.find("totalTime") != std::string::npos ||
                      key.find("lastSessionTimeStorage") != std::string::npos;
    if (text) {
      // "1.5" serves as the malformed number for the two keys other than totalTime, which gets
      // "1.2.3", a text that is no number in any reading.
      const bool ticks = key.find("totalTime") == std::string::npos;
      damages = {{"not a number", K::Text, "abc"},
                 {"malformed number", K::Text, ticks ? "1.5" : "1.2.3"},
                 {"negative", K::Text, "-5"},            {"huge", K::Text, "99999999999999999999"},
                 {"beyond a double", K::Text, "1e400"},  {"NaN", K::Text, "NaN"},
                 {"wrong kind", K::Int, "5"}};
    } else {
      damages = {{"negative", K::Int, "-5"},
                 {"huge", K::Int, "2147483647"},
                 {"wrong kind", K::Text, "abc"},
                 {"float kind", K::Float, "1.5"}};
    }
  }
  // A damage that changes nothing of this key's text tells nothing.
  std::vector<Damage> useful;
  // An edit that matched nothing equals the played value and would make the test wait for an error
  // line about an intact key. For a key that was never stored, each non-empty damage stays.
  for (const auto& d : damages)
    if (!d.text.empty() && (!played || d.text != played->value || d.kind != played->kind)) useful.push_back(d);
  return useful;
}

// Stores a text under the given kind. std::stoi throws for a number beyond int, which is why the
// "huge" Int damage is 2147483647, the largest 32-bit value, and no longer number.
void Write(engine::SettingsStore& store, StoredKind kind, const std::string& key, const std::string& text) {
  switch (kind) {
    case StoredKind::Int: store.SetInt(key, std::stoi(text)); break;
    case StoredKind::Float: store.SetFloat(key, std::stof(text)); break;
    case StoredKind::Text: store.SetString(key, text); break;
  }
}

// Reads the tile ids and treats whatever it cannot read as no tiles, because after a run the key
// may still hold the damage. The Int value "5" is valid JSON, for example, but `contains` is false
// for a number, so the set stays empty.
std::set<std::string> OpenedTiles(const std::vector<StoredEntry>& entries) {
  std::set<std::string> ids;
  auto e = Find(entries, "openedTilesdemo");
  if (!e || !nlohmann::json::accept(e->value)) return ids;
  auto j = nlohmann::json::parse(e->value);
  if (j.contains("Items") && j["Items"].is_array())
    for (const auto& id : j["Items"])
      if (id.is_string()) ids.insert(id.get<std::string>());
  return ids;
}

// Resource counts and tool levels of the player record, by "r<kind>" / "w<kind>".
std::map<std::string, int> Holdings(const std::vector<StoredEntry>& entries) {
  std::map<std::string, int> held;
  auto e = Find(entries, "player");
  if (!e || !nlohmann::json::accept(e->value)) return held;
  auto j = nlohmann::json::parse(e->value);
  // The first letter of the list name makes the key: an entry {"key":2,"value":5} under
  // "resources" becomes held["r2"] = 5. Unlike OpenedTiles this expects well-formed entries, as
  // `get<int>` throws on other types, so the test does not call it on a store whose player record
  // was damaged.
  for (const char* list : {"resources", "weapons"})
    for (const auto& pair : j["inventory"][list])
      held[std::string(1, list[0]) + std::to_string(pair["key"].get<int>())] = pair["value"].get<int>();
  return held;
}

// The "Load KEY: " lines of a run, by key.
std::map<std::string, std::vector<std::string>> LoadLines(const std::string& err) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(err);
  // The group stops at the first colon, so "[error] Load player: ..." is filed under "player".
  // Lines of another form are left out.
  static const std::regex kLoad(R"(^\[error\] Load ([^:]+): )");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kLoad)) lines[m[1]].push_back(line);
  }
  return lines;
}

// The parameter is the store key to damage; one test runs all the damages of that key.
class DamagedStore : public ::testing::TestWithParam<std::string> {};

TEST(DamagedStoreKeys, TheTableCoversEveryKeyTheGameWrites) {
  for (const auto& e : Played()) {
    bool known = IsRecordKey(e.key);
    for (const auto& k : kValueKeys) known = known || k == e.key;
    EXPECT_TRUE(known) << "a key the damage table does not cover: " << e.key;
  }
  // Without opened tiles in the played game, the later check that no closed tile opens would have
  // little to compare with.
  EXPECT_GE(OpenedTiles(Played()).size(), 2u) << "the played game opened tiles";
}

TEST_P(DamagedStore, TheGameStartsTellsItOnceAndGivesNothingAwayNorLosesIt) {
  const std::string key = GetParam();
  const auto& played = Played();
  const std::set<std::string> openedBefore = OpenedTiles(played);
  const std::map<std::string, int> heldBefore = Holdings(played);
  // Each damage gets its own folder and its own run, so what one run saves or sets aside cannot
  // reach the next.
  for (const Damage& damage : DamagesOf(key, Find(played, key))) {
    SCOPED_TRACE(key + ": " + damage.name + " = " + damage.text.substr(0, 120));
    TempDir data;
    {
      // The inner block destroys the store before the program opens the same file. All other keys
      // are written as played, so the damaged key is the one difference from a good store.
      auto store = engine::SettingsStore::Open(data.File("prefs.sqlite3"));
      for (const auto& e : played)
        if (e.key != key) Write(*store, e.kind, e.key, e.value);
      Write(*store, damage.kind, key, damage.text);
    }
    ProgramResult run = RunHexplanet({"--headless", "--seconds", "0.5", "--data-dir", data.Path(), "--log-level", "error"});
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);

    const auto lines = LoadLines(run.err);
    // Looks at every key that was told, not just the damaged one: a damage must not cause repeated
    // lines for another key either.
    for (const auto& [k, list] : lines) {
      EXPECT_EQ(list.size(), 1u) << "one line for " << k << ":\n" << run.err.substr(0, 2000);
      // The limit is 200 characters for the message plus the 8 of the "[error] " prefix, so a long
      // damaged record cannot be quoted whole.
      for (const auto& line : list) EXPECT_LE(line.size(), 200u + std::string("[error] ").size()) << line;
    }
    // The remaining value keys may go unread in such a short run, so a line about them is allowed
    // but not required.
    if (IsRecordKey(key) || kReadAtStart.count(key)) {
      EXPECT_EQ(lines.count(key), 1u) << "the damage is told:\n" << run.err.substr(0, 2000);
    }

    auto after = engine::SettingsStore::Open(data.File("prefs.sqlite3"))->List();
    for (const std::string& id : OpenedTiles(after))
      EXPECT_TRUE(openedBefore.count(id)) << "tile " << id << " was closed and is open now";
    // With the player record itself damaged there may be no readable counts left, so they are
    // compared only when another key was damaged. A count may grow during the run but not shrink.
    if (key != "player") {
      const auto heldAfter = Holdings(after);
      for (const auto& [kind, count] : heldBefore) {
        auto it = heldAfter.find(kind);
        EXPECT_TRUE(it != heldAfter.end() && it->second >= count) << "count " << kind << " was " << count;
      }
    }
    // The damaged text is still there, under the key itself or kept beside it.
    bool kept = false;
    for (const auto& e : after) {
      // Searching with rfind at position 0 is a prefix test, so any key that begins with
      // "<key>.unreadable" counts as a place where the text was kept.
      const bool slot = e.key == key || e.key.rfind(key + ".unreadable", 0) == 0;
      std::string stored = e.value;
      // For floats the kind alone decides, because the text listed for a stored float need not be
      // spelled like the "1.5" that was written.
      if (slot && (stored == damage.text || (e.kind == StoredKind::Float && damage.kind == StoredKind::Float)))
        kept = true;
    }
    EXPECT_TRUE(kept) << "the damaged text is lost";
  }
}

std::vector<std::string> AllKeys() {
  std::vector<std::string> keys = kRecordKeys;
  keys.insert(keys.end(), kValueKeys.begin(), kValueKeys.end());
  return keys;
}

INSTANTIATE_TEST_SUITE_P(EveryKey, DamagedStore, ::testing::ValuesIn(AllKeys()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "Settings.analyticsInstallId" becomes
                           // "Settings_analyticsInstallId". Keys that differ only in punctuation
                           // would collide. The cast is needed because isalnum is undefined for
                           // negative char values.
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace

namespace {

int ErrorLines(const std::string& err) {
  int n = 0;
  std::istringstream in(err);
  // The comparison adds 1 for a line that starts with "[error]" and 0 for others; a mention
  // further along the line does not count.
  for (std::string line; std::getline(in, line);) n += line.rfind("[error]", 0) == 0;
  return n;
}

TEST(DamagedStoreCommand, AStoredCounterThatDoesNotParseGivesOneLineAndTheGameStarts) {
  // Three different failures: no number at all, a number beyond the range of a double, and one
  // that parses but is negative.
  for (const char* value : {"abc", "1e400", "-5"}) {
    SCOPED_TRACE(value);
    TempDir data;
    ProgramResult set = RunHexplanet({"--data-dir", data.Path(), "prefs", "set", "AnalyticsTimerService.totalTime", value});
    ASSERT_EQ(set.status, 0) << set.err;
    ProgramResult run = RunHexplanet({"--headless", "--seconds", "1", "--data-dir", data.Path()});
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
    // Counts all error lines and not just those about this key, so the bad counter must not set
    // off further errors elsewhere.
    EXPECT_EQ(ErrorLines(run.err), 1) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("[error] Load AnalyticsTimerService.totalTime: '" + std::string(value) + "'"),
              std::string::npos)
        << run.err.substr(0, 2000);
    // After the run the refused text must be found under the key with ".unreadable" added, where
    // the prefs command can still show it.
    ProgramResult kept = RunHexplanet({"--data-dir", data.Path(), "prefs", "get", "AnalyticsTimerService.totalTime.unreadable"});
    EXPECT_NE(kept.out.find(value), std::string::npos) << kept.out << kept.err;
  }
}

}  // namespace
