// The prefs subcommand: output formats, kinds kept on set, exit statuses and quiet misses.
#include "app/PrefsCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class PrefsCommandTest : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunPrefsCommand(args, data_.Path(), out, err);
    return {status, out.str(), err.str()};
  }
  std::unique_ptr<engine::SettingsStore> Store() {
    return engine::SettingsStore::Open(data_.File("prefs.sqlite3"));
  }

  TempDir data_;
};

TEST_F(PrefsCommandTest, ListPrintsEveryKeyWithKindAndValue) {
  {
    auto store = Store();
    store->SetInt("SHOW_RATE", 2);
    store->SetFloat("AnalyticsTimerService.totalTime", 12.5f);
    store->SetString("player", "{\"id\":\"Player\"}");
  }
  Outcome r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "AnalyticsTimerService.totalTime\tfloat\t12.5\n"
            "SHOW_RATE\tint\t2\n"
            "player\ttext\t{\"id\":\"Player\"}\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PrefsCommandTest, SetKeepsTheKindOfTheKeyUnlessForced) {
  Store()->SetInt("count", 1);
  EXPECT_EQ(Run({"set", "count", "-12"}).status, 0);
  EXPECT_EQ(Run({"set", "new", "12"}).status, 0);
  EXPECT_EQ(Run({"set", "ratio", "0.25", "--kind", "float"}).status, 0);
  EXPECT_EQ(Run({"set", "--kind=int", "forced", "7"}).status, 0);
  EXPECT_EQ(Run({"set", "--", "dash", "--not-an-option"}).status, 0);

  auto store = Store();
  EXPECT_EQ(store->GetInt("count"), -12);
  EXPECT_EQ(store->Find("new")->kind, engine::StoredKind::Text) << "a new key holds text";
  EXPECT_EQ(store->GetFloat("ratio"), 0.25f);
  EXPECT_EQ(store->GetInt("forced"), 7);
  EXPECT_EQ(store->GetString("dash"), "--not-an-option");
  EXPECT_EQ(Run({"get", "ratio"}).out, "0.25\n");
}

TEST_F(PrefsCommandTest, ValueThatDoesNotFitTheKindIsAUsageError) {
  {
    auto store = Store();
    store->SetInt("count", 3);
    store->SetFloat("ratio", 1.5f);
  }
  const std::vector<std::vector<std::string>> cases = {
      {"set", "count", "abc"},       {"set", "count", "1.5"},
      {"set", "count", "99999999999"}, {"set", "count", ""},
      {"set", "ratio", "1e99"},      {"set", "ratio", "1.5x"},
      {"set", "new", "x", "--kind", "int"}};
  for (const auto& args : cases) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  auto store = Store();
  EXPECT_EQ(store->GetInt("count"), 3);
  EXPECT_EQ(store->GetFloat("ratio"), 1.5f);
  EXPECT_FALSE(store->HasKey("new"));
}

TEST_F(PrefsCommandTest, MissingKeysExitOneWithoutAWord) {
  Store()->SetString("kept", "v");
  for (const char* verb : {"get", "delete"}) {
    Outcome r = Run({verb, "absent"});
    EXPECT_EQ(r.status, 1) << verb;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
  Outcome got = Run({"get", "kept"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "v\n");
}

TEST_F(PrefsCommandTest, DeleteAndResetRemoveKeys) {
  {
    auto store = Store();
    store->SetString("a", "1");
    store->SetString("b", "2");
  }
  EXPECT_EQ(Run({"delete", "a"}).status, 0);
  EXPECT_FALSE(Store()->HasKey("a"));
  EXPECT_EQ(Run({"reset"}).status, 0);
  EXPECT_TRUE(Store()->List().empty());
}

TEST_F(PrefsCommandTest, ReadingAMissingStoreCreatesNothing) {
  Outcome r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Run({"get", "k"}).status, 1);
  EXPECT_EQ(Run({"reset"}).status, 0);
  struct stat st;
  EXPECT_NE(::stat(data_.File("prefs.sqlite3").c_str(), &st), 0);
  EXPECT_EQ(Run({"set", "k", "v"}).status, 0);
  EXPECT_EQ(Run({"get", "k"}).out, "v\n");
}

TEST_F(PrefsCommandTest, UsageErrorsExitTwoWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {},       {"frobnicate"},      {"get"},          {"get", "a", "b"},
      {"set", "k"}, {"list", "extra"}, {"get", "k", "--kind", "int"},
      {"set", "k", "v", "--kind"}, {"set", "k", "v", "--kind", "blob"},
      {"set", "k", "v", "--kind", "int", "--kind", "text"}, {"list", "--verbose"}};
  for (const auto& args : cases) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(PrefsCommandTest, StoreThatCannotBeOpenedIsFatalAndLeftAlone) {
  const std::string path = data_.File("prefs.sqlite3");
  WriteFile(path, "not a database\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"list"}, {"set", "k", "v"}}) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(path), "not a database\n");
}

TEST(PrefsCommand, ProgramWritesOnlyTheValueToStandardOutput) {
  TempDir data;
  ProgramResult set = RunHexplanet({"--data-dir", data.Path(), "prefs", "set", "k", "7",
                                    "--kind", "int"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "");
  ProgramResult get = RunHexplanet({"--data-dir", data.Path(), "prefs", "get", "k"});
  EXPECT_EQ(get.status, 0) << get.err;
  EXPECT_EQ(get.out, "7\n");
  EXPECT_EQ(get.err, "");
}

}  // namespace
