// The outbox as a queue: ids, the cap, damaged lines, and rewrites racing the game's appends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/services/AnalyticsOutbox.h"
#include "support/RunProgram.h"

namespace {

using engine::AnalyticsOutbox;

class AnalyticsOutboxTest : public ::testing::Test {
 protected:
  void SetUp() override { AnalyticsOutbox::SetPath(path); }
  void TearDown() override {
    AnalyticsOutbox::SetStamp({}, {});
    AnalyticsOutbox::SetPath({});
  }
  static std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      out.push_back(nlohmann::json::parse(text.substr(at, nl - at)));
    return out;
  }
  TempDir dir;
  std::string path = dir.File("analytics.jsonl");
  engine::ScopedMemoryLog log;
};

TEST_F(AnalyticsOutboxTest, EveryLineGetsItsOwnIdAndTheStampAheadOfItsMembers) {
  AnalyticsOutbox::SetStamp("install-1", "0.1.0");
  ASSERT_TRUE(AnalyticsOutbox::Append(R"({"sdk":"product","n":1})"));
  ASSERT_TRUE(AnalyticsOutbox::Append("{}"));
  const auto lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0]["id"], lines[1]["id"]);
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            R"({"id":)" + lines[0]["id"].dump() + R"(,"install":"install-1","version":"0.1.0","sdk":"product","n":1})");
  EXPECT_EQ(lines[1].size(), 3u);
}

TEST_F(AnalyticsOutboxTest, PastTheCapTheOldestUnsentLinesGoWithOneWarning) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(AnalyticsOutbox::Append(R"({"n":)" + std::to_string(i) + "}"));
  const std::size_t lineSize = ReadFile(path).size() / 10;
  // Three lines delivered: they go before any unsent one.
  AnalyticsOutbox::MarkDelivered(AnalyticsOutbox::ReadBatch(3, 1 << 20).end);
  AnalyticsOutbox::SetCapBytes(lineSize * 10);
  for (int i = 10; i < 20; ++i) ASSERT_TRUE(AnalyticsOutbox::Append(R"({"n":)" + std::to_string(i) + "}"));
  const auto lines = Lines(ReadFile(path));
  EXPECT_LE(ReadFile(path).size(), lineSize * 10);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["n"], 19);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]["n"].get<int>(), lines[i - 1]["n"].get<int>() + 1);
  EXPECT_GT(lines.front()["n"].get<int>(), 3) << "unsent lines were dropped only after the delivered ones";
  EXPECT_EQ(log->CountStartingWith("[warning] analytics outbox: " + path + " passed its cap of "), 1);
  // What is left is still the queue: the next batch starts at the oldest line kept.
  EXPECT_EQ(Lines(AnalyticsOutbox::ReadBatch(1, 1 << 20).body).at(0)["n"], lines.front()["n"]);
}

TEST_F(AnalyticsOutboxTest, ALineCutShortByACrashIsDroppedAndAnOldLineWithoutIdKeepsOneStableId) {
  WriteFile(path, "{\"sdk\":\"product\",\"name\":\"timer\"}\n{\"sdk\":\"prod");
  ASSERT_TRUE(AnalyticsOutbox::Append(R"({"name":"progress"})"));
  const engine::OutboxBatch first = AnalyticsOutbox::ReadBatch(10, 1 << 20);
  const engine::OutboxBatch again = AnalyticsOutbox::ReadBatch(10, 1 << 20);
  EXPECT_EQ(first.events, 2u);
  EXPECT_EQ(first.damaged, 1u);
  EXPECT_EQ(first.body, again.body) << "a resend carries the same ids";
  const auto lines = Lines(first.body);
  EXPECT_EQ(lines[0]["name"], "timer");
  EXPECT_EQ(lines[0]["id"].get<std::string>().size(), 32u);
  EXPECT_EQ(lines[1]["name"], "progress");
  EXPECT_EQ(AnalyticsOutbox::Status().events, 3u) << "the damaged line counts until it is dropped";
}

TEST_F(AnalyticsOutboxTest, RewritesWhileTheGameAppendsLoseNoLineAndRepeatNone) {
  constexpr int kLines = 3000;
  std::atomic<bool> done{false};
  std::thread game([&] {
    for (int i = 0; i < kLines; ++i) AnalyticsOutbox::Append(R"({"n":)" + std::to_string(i) + "}");
    done = true;
  });
  std::map<int, int> seen;
  auto take = [&] {
    const engine::OutboxBatch batch = AnalyticsOutbox::ReadBatch(37, 1 << 20);
    for (const auto& line : Lines(batch.body)) ++seen[line["n"].get<int>()];
    AnalyticsOutbox::MarkDelivered(batch.end);
    AnalyticsOutbox::Compact(0);  // a rewrite after every batch: as many races as possible
    return batch.events;
  };
  while (!done) take();
  game.join();
  while (take() > 0) {
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLines));
  for (const auto& [n, times] : seen) EXPECT_EQ(times, 1) << "line " << n;
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(AnalyticsOutboxTest, ALinkInPlaceOfTheRewriteFileIsNotFollowedAndDeliveredLinesStaySkipped) {
  WriteFile(dir.File("elsewhere"), "keep");
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), (path + ".tmp").c_str()), 0);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(AnalyticsOutbox::Append(R"({"n":)" + std::to_string(i) + "}"));
    const engine::OutboxBatch batch = AnalyticsOutbox::ReadBatch(1, 1 << 20);
    EXPECT_EQ(Lines(batch.body).at(0)["n"], i) << "a delivered line is not read again";
    AnalyticsOutbox::MarkDelivered(batch.end);
    EXPECT_FALSE(AnalyticsOutbox::Compact(0));
  }
  EXPECT_EQ(ReadFile(dir.File("elsewhere")), "keep");
  EXPECT_EQ(log->CountStartingWith("[warning] analytics outbox: cannot write " + path + ".tmp"), 1);
  EXPECT_EQ(AnalyticsOutbox::Status().events, 0u);
}

}  // namespace
