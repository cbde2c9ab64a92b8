// The prefs subcommand: output formats, kinds kept on set, exit statuses, misses said on standard
// error, and a reset that asks first.
#include "app/PrefsCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "engine/storage/SettingsStore.h"
#include "support/RunProgram.h"

namespace {

// Exit status and both output streams of one in-process call of the subcommand.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the subcommand in-process on a store file in a temporary folder of the test's own, and
// opens the same file directly to prepare or inspect it.
class PrefsCommandTest : public ::testing::Test {
 protected:
  // Passes no terminal, so the command treats its input as not interactive; the reset tests depend
  // on that.
  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunPrefsCommand(args, data_.Path(), out, err);
    return {status, out.str(), err.str()};
  }
  // Feeds `answer` as what is typed at a terminal; the `true` marks the input as interactive. An
  // empty answer is input that ends at once.
  Outcome RunAnswering(const std::vector<std::string>& args, const std::string& answer) {
    std::istringstream in(answer);
    std::ostringstream out, err;
    int status = RunPrefsCommand(args, data_.Path(), out, err, PrefsTerminal{in, true});
    return {status, out.str(), err.str()};
  }
  // Opens the file anew on each call. In `Store()->SetInt(...)` the handle is closed at the end of
  // the statement, so the command that follows reads what was written.
  std::unique_ptr<engine::SettingsStore> Store() {
    return engine::SettingsStore::Open(data_.File("prefs.sqlite3"));
  }

  TempDir data_;
};

TEST_F(PrefsCommandTest, ListPrintsEveryKeyWithKindAndValue) {
  {
    // The inner block closes this handle before the command opens the same file.
    auto store = Store();
    store->SetInt("SHOW_RATE", 2);
    store->SetFloat("AnalyticsTimerService.totalTime", 12.5f);
    store->SetString("player", "{\"id\":\"Player\"}");
  }
  Outcome r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  // Keys come out in byte order, not in the order they were set: SHOW_RATE was stored first but
  // follows "AnalyticsTimerService", and both precede the lowercase "player".
  EXPECT_EQ(r.out,
            "AnalyticsTimerService.totalTime\tfloat\t12.5\n"
            "SHOW_RATE\tint\t2\n"
            "player\ttext\t{\"id\":\"Player\"}\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PrefsCommandTest, SetKeepsTheKindOfTheKeyUnlessForced) {
  Store()->SetInt("count", 1);
  // No --kind is given, so "-12" is read as an int because `count` already holds one. It also
  // shows that a negative number is not taken for an option.
  EXPECT_EQ(Run({"set", "count", "-12"}).status, 0);
  EXPECT_EQ(Run({"set", "new", "12"}).status, 0);
  EXPECT_EQ(Run({"set", "ratio", "0.25", "--kind", "float"}).status, 0);
  // The option may be joined with "=" and may stand before the key.
  EXPECT_EQ(Run({"set", "--kind=int", "forced", "7"}).status, 0);
  // After "--" a word that starts with dashes is an ordinary value.
  EXPECT_EQ(Run({"set", "--", "dash", "--not-an-option"}).status, 0);

  auto store = Store();
  EXPECT_EQ(store->GetInt("count"), -12);
  // "12" looks like a number, yet without --kind a new key does not get its kind guessed from the
  // value.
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
  // 99999999999 is beyond a 32-bit int and 1e99 beyond the largest float (about 3.4e38), so range
  // is checked as well as spelling. "1.5x" starts with a valid number, so the whole word has to
  // parse. The last case takes its kind from --kind, not from a stored key.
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
  // The indexes point into the table above: 0 is "abc" for `count`, 5 is "1.5x" for `ratio`.
  // Reordering the cases breaks these two checks.
  EXPECT_NE(Run(cases[0]).err.find("'abc' is not an int value for 'count'"), std::string::npos);
  EXPECT_NE(Run(cases[5]).err.find("'1.5x' is not a float value for 'ratio'"), std::string::npos);
  // A refused value leaves the old one in place, and a refused new key is not created.
  auto store = Store();
  EXPECT_EQ(store->GetInt("count"), 3);
  EXPECT_EQ(store->GetFloat("ratio"), 1.5f);
  EXPECT_FALSE(store->HasKey("new"));
}

TEST_F(PrefsCommandTest, MissingKeysExitOneAndSaySo) {
  Store()->SetString("kept", "v");
  // Both verbs share one message, which names the key and the store file, and a miss exits with 1,
  // apart from the 2 of usage errors.
  for (const char* verb : {"get", "delete"}) {
    Outcome r = Run({verb, "absent"});
    EXPECT_EQ(r.status, 1) << verb;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "hexplanet prefs: no key 'absent' in " + data_.File("prefs.sqlite3") + "\n");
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
  // Run has no terminal to ask on, so --yes is needed here.
  EXPECT_EQ(Run({"reset", "--yes"}).status, 0);
  EXPECT_TRUE(Store()->List().empty());
}

// Status tells the refusals apart: 1 when the user was asked and did not agree, 2 when there was
// nobody to ask and --yes was not given. Only "y" among the typed answers clears the store; Enter
// alone and ended input count as no.
TEST_F(PrefsCommandTest, ResetAsksOnATerminalAndWantsYesElsewhere) {
  struct Case {
    const char* name;
    bool interactive;
    std::string answer;
    std::vector<std::string> args;
    int status;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"confirmed", true, "y\n", {"reset"}, 0, true},
      {"declined", true, "n\n", {"reset"}, 1, false},
      {"just Enter", true, "\n", {"reset"}, 1, false},
      {"input ends", true, "", {"reset"}, 1, false},
      {"no terminal", false, "y\n", {"reset"}, 2, false},
      {"--yes needs no terminal", false, "", {"reset", "--yes"}, 0, true},
  };
  for (const Case& c : cases) {
    // Written again for each case, since a confirmed one before it has emptied the store.
    Store()->SetString("kept", "v");
    // Run takes no answer, so the "y" in the "no terminal" case never reaches the command.
    Outcome r = c.interactive ? RunAnswering(c.args, c.answer) : Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(Store()->HasKey("kept"), !c.cleared) << c.name;
    // The question goes to standard error, which keeps standard output empty even when the command
    // asks.
    EXPECT_EQ(r.out, "") << c.name;
    if (c.interactive) {
      // The prompt shows N as the default, matching the "just Enter" case.
      EXPECT_NE(r.err.find("[y/N]"), std::string::npos) << c.name;
    } else if (!c.cleared) {
      EXPECT_NE(r.err.find("--yes"), std::string::npos) << c.name;
    }
  }
}

// A store that does not exist reads as empty: list succeeds with no output, get misses with 1, and
// reset has nothing to remove.
TEST_F(PrefsCommandTest, ReadingAMissingStoreCreatesNothing) {
  Outcome r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Run({"get", "k"}).status, 1);
  EXPECT_EQ(Run({"reset", "--yes"}).status, 0);
  struct stat st;
  // stat failing means that none of the three calls above created the file; the set below is the
  // first to do so.
  EXPECT_NE(::stat(data_.File("prefs.sqlite3").c_str(), &st), 0);
  EXPECT_EQ(Run({"set", "k", "v"}).status, 0);
  EXPECT_EQ(Run({"get", "k"}).out, "v\n");
}

TEST_F(PrefsCommandTest, UsageErrorsExitTwoWithOneLine) {
  // Besides wrong word counts, the table covers options given to the wrong verb (--kind with get,
  // --yes with get), --kind without a value, with an unknown kind, and given twice.
  const std::vector<std::vector<std::string>> cases = {
      {},       {"frobnicate"},      {"get"},          {"get", "a", "b"},
      {"set", "k"}, {"list", "extra"}, {"get", "k", "--kind", "int"},
      {"set", "k", "v", "--kind"}, {"set", "k", "v", "--kind", "blob"},
      {"set", "k", "v", "--kind", "int", "--kind", "text"}, {"list", "--verbose"},
      {"get", "k", "--yes"}};
  for (const auto& args : cases) {
    Outcome r = Run(args);
    // The first case has no words at all, so args[0] may only be read after the check for empty.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(PrefsCommandTest, StoreThatCannotBeOpenedIsFatalAndLeftAlone) {
  const std::string path = data_.File("prefs.sqlite3");
  // Plain text where the database should be, so the file exists but cannot be opened as a store.
  WriteFile(path, "not a database\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"list"}, {"set", "k", "v"}}) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
  // The set must not replace the unreadable file with a new store; its contents are compared
  // whole.
  EXPECT_EQ(ReadFile(path), "not a database\n");
}

// Runs the real program, so anything it prints around the subcommand would show up here too.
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

TEST(PrefsCommand, ProgramOptionsMayFollowPrefs) {
  TempDir data;
  // --data-dir belongs to the program but is accepted after the subcommand's own words, and below
  // also between "prefs" and its verb.
  ASSERT_EQ(RunHexplanet({"prefs", "set", "k", "v", "--data-dir", data.Path()}).status, 0);
  ProgramResult list = RunHexplanet({"prefs", "--data-dir", data.Path(), "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "k\ttext\tv\n");
  // After "--" the words are the subcommand's, even when they look like the program's options.
  ASSERT_EQ(RunHexplanet({"prefs", "set", "--data-dir", data.Path(), "--", "--data-dir", "x"}).status, 0);
  EXPECT_EQ(RunHexplanet({"prefs", "--data-dir", data.Path(), "get", "--", "--data-dir"}).out, "x\n");
  // An empty folder name is refused as a usage error instead of being taken as some default place.
  ProgramResult empty = RunHexplanet({"prefs", "list", "--data-dir", ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.out, "");
}

}  // namespace
