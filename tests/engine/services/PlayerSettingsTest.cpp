// The player's settings in the store: kept across a reopen, and bad stored values never taken.
#include "engine/services/PlayerSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

using namespace engine;

// Checks that settings survive a trip through the store and that a bad stored text falls back to
// the default. The first test saves to a database file, lets that store go out of scope, then
// loads through a second one opened on the same path. The second plants one text per case in a
// fresh in-memory store and judges the result by the loaded settings and the captured log.
TEST(PlayerSettings, WhatIsSavedIsWhatTheNextStartReads) {
  TempDir dir;
  PlayerSettings changed;
  changed.sound = {0.35f, 0.6f, true};
  changed.fullscreen = true;
  changed.windowWidth = 1600;
  changed.windowHeight = 900;
  changed.interfaceScale = 1.5f;
  changed.goalHints = false;
  changed.fpsCounter = true;
  {
    auto store = SettingsStore::Open(dir.File("prefs.sqlite3"));
    EXPECT_EQ(PlayerSettings::Load(*store), PlayerSettings()) << "a fresh store gives the defaults";
    ASSERT_TRUE(changed.Save(*store));
  }
  auto reopened = SettingsStore::Open(dir.File("prefs.sqlite3"));
  EXPECT_EQ(PlayerSettings::Load(*reopened), changed);
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(reopened->GetInt(PlayerSettings::kGoalHintsKey, -1), 0) << "the key the goal line reads";
}

TEST(PlayerSettings, ValuesSetByHandReadAndBadOnesKeepTheDefaultWithOneWarning) {
  struct Case {
    const char* key;
    const char* text;  // stored as text, as `prefs set` may
    bool taken;
  };
  const Case cases[] = {
      {PlayerSettings::kMasterVolumeKey, "0.25", true},   {PlayerSettings::kMasterVolumeKey, "1.5", false},
      {PlayerSettings::kMasterVolumeKey, "loud", false},  {PlayerSettings::kMasterVolumeKey, "nan", false},
      {PlayerSettings::kMutedKey, "1", true},             {PlayerSettings::kMutedKey, "2", false},
      {PlayerSettings::kInterfaceScaleKey, "2", true},    {PlayerSettings::kInterfaceScaleKey, "0.1", false},
      {PlayerSettings::kWindowWidthKey, "100000", false}, {PlayerSettings::kWindowWidthKey, "1024\n", false},
  };
  auto memory = std::make_shared<MemoryLogSink>();
  Log::AddSink(memory);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    // The sink outlives the cases, so without this the second refused text would count two
    // warnings.
    memory->Clear();
    auto store = SettingsStore::OpenInMemory();
    store->SetString(c.key, c.text);
    // Stored in every case, so a height of 768 alone must leave the settings equal to the
    // defaults, or each refused row would count as changed.
    store->SetInt(PlayerSettings::kWindowHeightKey, 768);
    const PlayerSettings s = PlayerSettings::Load(*store);
    const bool changed = !(s == PlayerSettings());
    EXPECT_EQ(changed, c.taken);
    EXPECT_EQ(memory->CountStartingWith("[warning] "), c.taken ? 0 : 1) << "one line naming the key";
    if (!c.taken) {
      EXPECT_NE(memory->Lines().back().find(c.key), std::string::npos);
      // The width text "1024\n" ends in a line break, which must not reach the log raw.
      EXPECT_EQ(memory->Lines().back().find('\n'), std::string::npos);
    }
  }
  Log::RemoveSink(memory);
}
