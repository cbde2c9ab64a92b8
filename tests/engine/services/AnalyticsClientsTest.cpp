// The analytics clients' outbox lines, and what happens without a usable outbox or key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analytics/AnalyticsFixture.h"
#include "engine/services/AttributionClient.h"
#include "engine/services/ProductAnalyticsClient.h"

namespace {

class AnalyticsClientsTest : public AnalyticsFixture {};

TEST_F(AnalyticsClientsTest, EachCallIsOneCompactLineInCallOrder) {
  engine::AttributionEvent event("ruwylo");
  event.AddCallbackParameter("step", "2");
  event.AddCallbackParameter("step_name", "open_new_tile");
  engine::AttributionClient::TrackEvent(event);
  auto& product = engine::ProductAnalyticsClient::Instance();
  ASSERT_TRUE(product.Initialize("0123456789abcdef0123456789abcdef"));
  clock.AdvanceSeconds(1.0);
  product.LogEvent("tutorial", {{"b", "1"}, {"a", std::nullopt}});
  product.LogEvent("tutorial");

  // Each line begins with its own random id; the rest is the call.
  std::string text = OutboxText();
  std::set<std::string> ids;
  for (std::size_t at = 0; (at = text.find(R"({"id":")", at)) != std::string::npos; ++at) {
    ids.insert(text.substr(at + 7, 32));
    text.erase(at + 1, 6 + 32 + 2);
  }
  EXPECT_EQ(ids.size(), 3u);
  for (const auto& id : ids) EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  const std::string at0 = std::to_string(kStart), at1 = std::to_string(kStart + engine::kTicksPerSecond);
  EXPECT_EQ(text,
            R"({"sdk":"attribution","call":"trackEvent","at":)" + at0 +
                R"(,"token":"ruwylo","callbackParameters":{"step":"2","step_name":"open_new_tile"}})" "\n"
                R"({"sdk":"product","call":"logEvent","at":)" + at1 + R"(,"name":"tutorial","properties":{"b":"1","a":null}})" "\n"
                R"({"sdk":"product","call":"logEvent","at":)" + at1 + R"(,"name":"tutorial"})" "\n");
}

TEST_F(AnalyticsClientsTest, BadKeyIsRefusedWithoutBeingShownAndDropsEvents) {
  auto& product = engine::ProductAnalyticsClient::Instance();
  for (const char* key : {"", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde",
                          "0123456789abcdef0123456789abcdefa", "0123456789abcdef0123456789abcdeg"}) {
    EXPECT_FALSE(product.Initialize(key)) << key;
    EXPECT_FALSE(product.IsInitialized());
  }
  product.LogEvent("timer", {{"time", "1"}});
  EXPECT_TRUE(OutboxText().empty());
  EXPECT_TRUE(log->Contains("[warning] product analytics: not initialised, event timer dropped"));
  for (const auto& line : log->Lines()) EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
}

TEST_F(AnalyticsClientsTest, WithoutAWritableOutboxEventsAreDroppedWithOneWarning) {
  engine::AnalyticsOutbox::SetPath("/nonexistent-dir/analytics.jsonl");
  EXPECT_FALSE(engine::AnalyticsOutbox::Append("{}"));
  EXPECT_FALSE(engine::AnalyticsOutbox::Append("{}"));
  engine::AnalyticsOutbox::SetPath({});
  EXPECT_FALSE(engine::AnalyticsOutbox::Append("{}"));
  int warnings = 0;
  for (const auto& line : log->Lines()) warnings += line.rfind("[warning] analytics outbox:", 0) == 0;
  EXPECT_EQ(warnings, 2);  // one per path
}

}  // namespace
