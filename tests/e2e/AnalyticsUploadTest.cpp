// The real program delivering its analytics to the test collector: every event once, across a
// failing collector and a game killed mid-request; no socket at all without consent or endpoint;
// the API key nowhere but its header.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Collector.h"
#include "support/RunProgram.h"

namespace {

constexpr const char* kKey = "b47c9d03a5f2e816c0d4b9a37e52f1a8";  // the configured default

// Runs the program once per preference and waits for it to end. A failed ASSERT leaves only this
// helper, so the calling test carries on.
void Set(const TempDir& data, const std::string& key, const std::string& value) {
  ProgramResult r = RunHexplanet({"--data-dir", data.Path(), "prefs", "set", key, value});
  ASSERT_EQ(r.status, 0) << r.err;
}

// Takes whole lines only: text after the last newline is ignored, so "a\nb\nc" would offer a and b
// to the parser. A complete line that is not JSON throws, and repeated ids collapse into one.
std::set<std::string> OutboxIds(const std::string& text) {
  std::set<std::string> ids;
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    ids.insert(nlohmann::json::parse(text.substr(at, nl - at))["id"].get<std::string>());
  return ids;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Polls about every 20 ms. The limit is checked only between calls, so a slow `pred` can overrun
// it, and there is no last try once the time is up.
template <typename Pred>
bool WaitFor(Pred pred, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// All stages share one data directory and one collector store. That lets the last stage compare
// what was queued, sent and logged over the whole history, and lets a batch sent again be
// recognised by ids stored before the kill. The endpoint is set anew for each collector because
// each supplies its own URL.
TEST(AnalyticsUpload, EveryEventReachesTheCollectorOnceAcrossFailuresAndAKilledGame) {
  TempDir data, db;
  const std::string store = db.File("collector.sqlite3");
  std::string everything;  // every output of every run, to look for the key in
  // A game without consent queues its events and sends nothing.
  {
    TestCollector collector(store, {"--api-key", kKey});
    Set(data, "Settings.analyticsEndpoint", collector.Url());
    ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "90", "--data-dir", data.Path()});
    ASSERT_EQ(r.status, 0) << r.err;
    everything += r.out + r.err;
    EXPECT_EQ(collector.Dump()["connections"], 0);
  }
  const std::set<std::string> queued = OutboxIds(ReadFile(data.File("analytics.jsonl")));
  // Also keeps the later loop over these ids meaningful, since an empty set would pass it
  // unchecked.
  ASSERT_GE(queued.size(), 10u);
  Set(data, "Settings.analyticsConsent", "1");

  // With consent: the collector fails twice (asking for a second's wait), then takes a batch
  // and holds its answer while the game is killed.
  std::set<std::string> unsentAtKill;
  {
    TestCollector collector(store, {"--api-key", kKey, "--fail", "2", "--fail-status", "503", "--retry-after", "1",
                                    "--delay", "60"});
    Set(data, "Settings.analyticsEndpoint", collector.Url());
    RunningProgram game({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.Path()});
    // The third request is the accepted one. Its answer is held for 60 s, longer than this 30 s
    // wait, so the kill comes before the game can learn that the batch arrived.
    ASSERT_TRUE(WaitFor([&] { return collector.Dump()["requests"].size() >= 3; }, 30.0));
    // SIGKILL cannot be caught, so no shutdown code runs and the outbox stays as the game had last
    // written it.
    game.Signal(SIGKILL);
    ProgramResult r = game.Wait();
    everything += r.out + r.err;
    const auto requests = collector.Dump()["requests"];
    EXPECT_EQ(requests[0]["status"], 503);
    EXPECT_EQ(requests[1]["status"], 503);
    EXPECT_EQ(requests[2]["status"], 200);
    // A little under the full second, to leave room for timing differences.
    EXPECT_GE(requests[1]["at"].get<double>() - requests[0]["at"].get<double>(), 0.9) << "Retry-After is honoured";
    unsentAtKill = OutboxIds(ReadFile(data.File("analytics.jsonl")));
    EXPECT_FALSE(unsentAtKill.empty()) << "the unanswered batch is still queued";
  }
  // Restarted, the game sends the rest, the killed batch again with the same ids.
  {
    TestCollector collector(store, {"--api-key", kKey});
    Set(data, "Settings.analyticsEndpoint", collector.Url());
    ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "20", "--data-dir", data.Path()});
    ASSERT_EQ(r.status, 0) << r.err;
    everything += r.out + r.err;
    // The short run need not have emptied the queue; the flush delivers what is left before the
    // status is read.
    ProgramResult flush = RunHexplanet({"--data-dir", data.Path(), "analytics", "flush"});
    EXPECT_EQ(flush.status, 0) << flush.out << flush.err;
    ProgramResult status = RunHexplanet({"--data-dir", data.Path(), "analytics", "status"});
    EXPECT_NE(status.out.find("queued: 0 events"), std::string::npos) << status.out;
    everything += flush.out + flush.err + status.out + status.err;

    const auto dump = collector.Dump();
    const std::set<std::string> received(dump["ids"].begin(), dump["ids"].end());
    for (const auto& id : queued) EXPECT_TRUE(received.count(id)) << "queued before consent: " << id;
    for (const auto& id : unsentAtKill) EXPECT_TRUE(received.count(id)) << "unsent at the kill: " << id;
    // Each event the game sent is two outbox lines (one per analytics client).
    const std::string log = ReadFile(data.File("hexplanet.log"));
    // The store covers all the runs, so the log must too. With 50 logged sends exactly 100 events
    // must be stored: a lost one gives fewer, one stored twice gives more.
    EXPECT_EQ(dump["events"].get<int>(), 2 * Count(log, "AnalyticsSenderService.Send</color> event: "));
    int duplicates = 0;
    for (const auto& request : dump["requests"]) {
      duplicates += request["duplicates"].get<int>();
      EXPECT_EQ(request["key_ok"], 1);
      EXPECT_EQ(request["key_elsewhere"], 0);
    }
    EXPECT_GT(duplicates, 0) << "the killed batch came again and was dropped by id";
    ProgramResult install = RunHexplanet({"--data-dir", data.Path(), "prefs", "get", "Settings.analyticsInstallId"});
    // Cuts the newline that ends the printed value. Comparing with a one-element array also shows
    // that the id stayed the same across the restarts.
    EXPECT_EQ(dump["installs"], nlohmann::json::array({install.out.substr(0, install.out.size() - 1)}));
    EXPECT_EQ(dump["versions"].size(), 1u);
    everything += log + ReadFile(data.File("analytics.jsonl"));
  }
  for (const auto& id : queued) everything += id;  // the outbox as it was
  EXPECT_EQ(everything.find(kKey), std::string::npos) << "the API key was written somewhere";
}

// The 120 s delay is twice the wall-clock limit below, so a run that waited for even one answer
// would fail. The 120 s given to the game are played time, which headless play must get through
// faster than real time.
TEST(AnalyticsUpload, ACollectorThatNeverAnswersHoldsUpNeitherPlayNorQuitting) {
  TempDir data, db;
  TestCollector collector(db.File("collector.sqlite3"), {"--delay", "120"});
  Set(data, "Settings.analyticsEndpoint", collector.Url());
  Set(data, "Settings.analyticsConsent", "1");
  const auto start = std::chrono::steady_clock::now();
  ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "120", "--data-dir", data.Path()});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  // Frames never wait for an answer, and quitting gives up on one after two seconds.
  EXPECT_LT(wall, 60.0);
  EXPECT_GE(collector.Dump()["requests"].size(), 1u);
  EXPECT_GE(OutboxIds(ReadFile(data.File("analytics.jsonl"))).size(), 10u) << "nothing answered, nothing removed";
}

// Consent is never set, so sending cannot shrink the file and only the cap can.
TEST(AnalyticsUpload, AnOutboxNobodySendsStaysUnderItsCap) {
  TempDir data;
  Set(data, "Settings.analyticsOutboxMaxBytes", "2000");
  ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "200", "--data-dir", data.Path()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string outbox = ReadFile(data.File("analytics.jsonl"));
  EXPECT_LE(outbox.size(), 2000u);
  EXPECT_GE(OutboxIds(outbox).size(), 5u) << "whole lines are kept";
  EXPECT_EQ(Count(r.err, "[warning] analytics outbox: "), 1) << r.err.substr(0, 3000);
  EXPECT_EQ(Count(r.err, " passed its cap of 2000 bytes; the "), 1);
  // The newest event is the last line kept.
  const std::string log = ReadFile(data.File("hexplanet.log"));
  // The search starts before the final newline and finds the one ahead of the last line: in
  // "a\nb\n" it begins at index 2, finds index 1 and yields "b\n". With a single line rfind
  // returns npos, which wraps to 0 when 1 is added and keeps the whole text.
  const std::string last = outbox.substr(outbox.rfind('\n', outbox.size() - 2) + 1);
  const auto lastSend = log.rfind("event: ");
  ASSERT_NE(lastSend, std::string::npos);
  // The 7 is the length of "event: "; the name runs from there to the next semicolon.
  const std::string name = log.substr(lastSend + 7, log.find(';', lastSend) - lastSend - 7);
  EXPECT_NE(last.find("\"name\":\"" + name + "\""), std::string::npos) << last;
}

// How many sockets the process holds right now.
int Sockets(pid_t pid) {
  // Linux shows each open descriptor as a link in this directory, with a target starting "socket:"
  // for sockets. If the directory cannot be opened, the count is 0.
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      char target[256] = {};
      const std::string link = dir + "/" + e->d_name;
      // readlink adds no terminator, so one byte of the zeroed buffer is held back for it. It
      // fails on "." and ".." and on a descriptor closed since the listing, and those are skipped.
      if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0) ++n;
    }
    ::closedir(d);
  }
  return n;
}

TEST(AnalyticsUpload, WithoutConsentOrAUsableEndpointNoSocketIsOpened) {
  TempDir db;
  // Listening on every address, so that even a refused loopback endpoint would have reached it.
  TestCollector collector(db.File("collector.sqlite3"), {"--host", "0.0.0.0"});
  const std::string port = std::to_string(collector.Port());
  struct Case {
    const char* name;
    std::string endpoint, consent;
  } cases[] = {{"no consent asked", collector.Url(), ""},
               {"consent refused", collector.Url(), "0"},
               {"no endpoint", "", "1"},
               {"plain http off loopback", "http://127.0.0.2:" + port + "/events", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    if (!c.endpoint.empty()) Set(data, "Settings.analyticsEndpoint", c.endpoint);
    if (!c.consent.empty()) Set(data, "Settings.analyticsConsent", c.consent);
    RunningProgram game({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data.Path()});
    // Watched for at least a second and a half, and until events are queued (slow builds take longer).
    int most = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(60)) {
      // Keeps the peak of all the samples. A socket opened and closed between two of them would be
      // missed, which is why the collector's own connection count is checked at the end as well.
      most = std::max(most, Sockets(game.Pid()));
      if (std::chrono::steady_clock::now() > start + std::chrono::milliseconds(1500) &&
          ReadFile(data.File("analytics.jsonl")).find("\"name\":") != std::string::npos)
        break;
    }
    game.Signal(SIGTERM);
    ProgramResult r = game.Wait();
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(most, 0);
    EXPECT_EQ(r.err.find("network layer started"), std::string::npos);
    EXPECT_FALSE(ReadFile(data.File("analytics.jsonl")).empty()) << "events are still queued";
    // Wrapped in a std::string so that the text is compared and not the pointers.
    if (std::string(c.name) == "plain http off loopback") {
      EXPECT_EQ(Count(r.err, "[warning] analytics delivery: off: the endpoint uses http://"), 1) << r.err.substr(0, 2000);
    }
  }
  EXPECT_EQ(collector.Dump()["connections"], 0);
}

TEST(AnalyticsUpload, TheNetworkLibraryIsLoadedOnlyWhenThereIsSomethingToSendTo) {
  TempDir db;
  TestCollector collector(db.File("collector.sqlite3"));
  for (const bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "consent" : "no consent");
    TempDir data;
    Set(data, "Settings.analyticsEndpoint", collector.Url());
    if (consent) Set(data, "Settings.analyticsConsent", "1");
    ProgramResult r = RunHexplanet({"--headless", "--autoplay", "--seconds", "30", "--data-dir", data.Path(),
                                    "--log-level", "warning"},
                                   {"LD_DEBUG=libs"});
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    // Without this check the run lacking consent would pass merely because LD_DEBUG had produced
    // no output to search.
    ASSERT_NE(r.err.find("calling init: "), std::string::npos) << "the loader reported nothing";
    // One comparison covers both runs: the library must be absent without consent and present with
    // it.
    EXPECT_EQ(r.err.find("libcurl.so") != std::string::npos, consent);
  }
  EXPECT_GT(collector.Dump()["events"].get<int>(), 0) << "the run with consent sent its events";
}

}  // namespace
