// `hexplanet analytics status|flush|clear` on a data directory with a queue written by hand.
#include "app/AnalyticsCommand.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "engine/storage/SettingsStore.h"
#include "support/Collector.h"
#include "support/RunProgram.h"

namespace {

// Runs the analytics command on a temporary data directory that holds three queued events. Most
// tests call RunAnalyticsCommand in-process, with string streams in place of the console and
// settings written straight to the preferences file. The flush test sends to a local collector
// process, and the last test starts the real program to check that a running game holds the queue.
// Exit status 0 means done, 1 refused or declined, and 2 wrong usage.
constexpr const char* kKey = "b47c9d03a5f2e816c0d4b9a37e52f1a8";

struct Outcome {
  int status;
  std::string out, err;
};

class AnalyticsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three queued events; the oldest from 2026-03-01 12:00:00 UTC.
    std::string text;
    // The "at" values rise with i, so id0 is the oldest event. Each event ends in a newline, which
    // lets the clear test count events by counting newlines.
    for (int i = 0; i < 3; ++i)
      text += R"({"id":"id)" + std::to_string(i) + R"(","sdk":"product","at":)" + std::to_string(639079632000000000LL + i) + "}\n";
    WriteFile(data.File("analytics.jsonl"), text);
  }
  // With `terminal` false the command can't ask a question, and `answer` is what a user would type
  // when it can.
  Outcome Run(const std::vector<std::string>& args, const std::string& answer = "", bool terminal = false) {
    std::istringstream in(answer);
    std::ostringstream out, err;
    int status = RunAnalyticsCommand(args, data.Path(), out, err, PrefsTerminal{in, terminal});
    return {status, out.str(), err.str()};
  }
  void Set(const std::string& key, const std::string& value) {
    // Writes to the preferences file in the data directory given to the command, so the next Run
    // sees the value.
    engine::SettingsStore::Open(data.File("prefs.sqlite3"))->SetString(key, value);
  }
  TempDir data;
};

TEST_F(AnalyticsCommandTest, StatusShowsTheQueueWhereItGoesAndTheConsent) {
  // With no consent key stored, status reports "not asked yet", which differs from the plain "no"
  // of a stored 0.
  Outcome none = Run({"status"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "outbox: " + data.File("analytics.jsonl") +
                          "\nqueued: 3 events, " + std::to_string(ReadFile(data.File("analytics.jsonl")).size()) +
                          " bytes\noldest: 2026-03-01 12:00:00 UTC\n"
                          "endpoint: none (Settings.analyticsEndpoint is not set; nothing is sent)\n"
                          "consent: not given (not asked yet)\n");
  Set("Settings.analyticsEndpoint", "http://user:pw@example.org/");
  Set("Settings.analyticsConsent", "0");
  Outcome bad = Run({"status"});
  EXPECT_NE(bad.out.find("endpoint: unusable: the endpoint holds a user name or password"), std::string::npos) << bad.out;
  // The refused endpoint is reported by its reason only, and the password in it must not be
  // printed.
  EXPECT_EQ(bad.out.find("pw@"), std::string::npos);
  EXPECT_NE(bad.out.find("consent: no\n"), std::string::npos);
  Set("Settings.analyticsEndpoint", "https://collector.example.org/e");
  Set("Settings.analyticsConsent", "1");
  Outcome good = Run({"status"});
  EXPECT_NE(good.out.find("endpoint: https://collector.example.org/e\nconsent: yes\n"), std::string::npos) << good.out;
  EXPECT_EQ((good.out + good.err).find(kKey), std::string::npos);
}

TEST_F(AnalyticsCommandTest, ClearAsksOrWantsYesAndWrongWordsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string answer;
    bool terminal;
    int status;
    // The number of events still in the queue after the command.
    std::size_t left;
  } cases[] = {{{"clear"}, "", false, 2, 3},       {{"clear"}, "n\n", true, 1, 3}, {{"status", "--yes"}, "", false, 2, 3},
               {{"send"}, "", false, 2, 3},        {{}, "", false, 2, 3},          {{"status", "x"}, "", false, 2, 3},
               {{"clear"}, "y\n", true, 0, 0}};
  // The cases share one queue, so the one that empties it has to come last. Without a terminal and
  // without --yes, clear is a usage error (2), while answering "n" gives 1, and both keep all 3
  // events.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " " + c.answer);
    Outcome r = Run(c.args, c.answer, c.terminal);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string text = ReadFile(data.File("analytics.jsonl"));
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.left);
  }
}

TEST_F(AnalyticsCommandTest, FlushSendsOnlyWithConsentAndAnEndpointAndShowsProgress) {
  TempDir db;
  // The collector turns away the first request with a 503 and a retry delay of 0 s, so the flush
  // has to try twice without slowing the test.
  TestCollector collector(db.File("c.sqlite3"), {"--api-key", kKey, "--fail", "1", "--retry-after", "0"});
  Outcome noEndpoint = Run({"flush"});
  EXPECT_EQ(noEndpoint.status, 1);
  EXPECT_NE(noEndpoint.err.find("nothing sent: no endpoint is set"), std::string::npos) << noEndpoint.err;
  Set("Settings.analyticsEndpoint", collector.Url());
  Outcome noConsent = Run({"flush"});
  EXPECT_EQ(noConsent.status, 1);
  EXPECT_NE(noConsent.err.find("nothing sent: consent is not given"), std::string::npos) << noConsent.err;
  // The endpoint was already set for the second attempt, so zero connections shows that consent is
  // checked before connecting.
  EXPECT_EQ(collector.Dump()["connections"], 0);

  Set("Settings.analyticsConsent", "yes");
  Outcome sent = Run({"flush"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_EQ(sent.out, "sending 3 events to " + collector.Url() +
                          "\nthe collector answered 503; trying again in 0 s\nsent 3 of 3 events\ndelivered 3 events\n");
  EXPECT_EQ(ReadFile(data.File("analytics.jsonl")), "");
  // The ids arrive once each and in queue order, despite the refused first try.
  EXPECT_EQ(collector.Dump()["ids"], nlohmann::json::array({"id0", "id1", "id2"}));
  EXPECT_EQ(Run({"flush"}).out, "nothing to send\n");
}

TEST_F(AnalyticsCommandTest, ARunningGameKeepsTheQueueToItself) {
  // The long run time keeps the game alive until the SIGTERM below ends it.
  RunningProgram game({"--headless", "--seconds", "100000", "--data-dir", data.Path()});
  // The log file appearing is the sign that the game has started. Running the commands sooner
  // could let them get to the queue first.
  ASSERT_TRUE(game.WaitForFile(data.File("hexplanet.log"), 20.0));
  for (const char* verb : {"status", "flush", "clear"}) {
    ProgramResult r = RunHexplanet({"--data-dir", data.Path(), "analytics", verb, "--yes"});
    // Only clear takes --yes. For status and flush the command runs again without it, and that
    // second result is the one checked.
    if (std::string(verb) != "clear") r = RunHexplanet({"--data-dir", data.Path(), "analytics", verb});
    EXPECT_EQ(r.status, 1) << verb;
    EXPECT_NE(r.err.find(" is in use by another hexplanet (pid "), std::string::npos) << verb << ": " << r.err;
  }
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait().status, 0);
  // The queue is read after the game has exited. Finding id0 there shows that the refused flush
  // and clear removed nothing.
  EXPECT_NE(ReadFile(data.File("analytics.jsonl")).find(R"({"id":"id0")"), std::string::npos);
}

}  // namespace
