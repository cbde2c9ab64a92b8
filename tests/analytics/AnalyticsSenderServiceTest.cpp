// Dispatch of analytics events: the log lines, the token map and what each SDK receives.
#include "analytics/AnalyticsSenderService.h"

#include <gtest/gtest.h>

#include "analytics/AnalyticsFixture.h"
#include "analytics/AttributionEventMap.h"
#include "analytics/ProductAnalyticsSender.h"
#include "engine/scene/Scene.h"

namespace {

// Sends events through an AnalyticsSenderService and checks the two traces they leave: lines in
// the memory log and records in the outbox file. A dispatch logs the payload, then writes the
// attribution record by token, then the product record by name; an error in the attribution step
// ends it before the product step. Every test starts with a fresh scene, and a test that needs a
// service adds it with MakeService, after any setting that the service should pick up.
class AnalyticsSenderServiceTest : public AnalyticsFixture {
 protected:
  // The base goes first because it sets up the store, the outbox path and the clock; the scene
  // must exist before MakeService asks for the active one.
  void SetUp() override {
    AnalyticsFixture::SetUp();
    NewScene("Level_1");
  }
  // Each call creates another object with its own service, so calling it twice gives two services
  // in one scene.
  AnalyticsSenderService* MakeService() {
    return engine::Scene::Active()->CreateObject("Analytics")->AddComponent<AnalyticsSenderService>();
  }
};

TEST_F(AnalyticsSenderServiceTest, TimerEventIsLoggedThenTrackedByTokenThenLoggedByName) {
  AnalyticsSenderService* service = MakeService();
  ASSERT_EQ(AnalyticsSenderService::Instance(), service);
  service->Send("timer", {{"time", "1"}});

  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: timer; payload: {time=1}"));
  auto lines = OutboxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["sdk"], "attribution");
  EXPECT_EQ(lines[0]["call"], "trackEvent");
  EXPECT_EQ(lines[0]["token"], "bd4k2e");
  EXPECT_EQ(lines[0]["callbackParameters"].dump(), R"({"time":"1"})");
  // The clock is set by hand and nothing here advances it, so the time matches exactly.
  EXPECT_EQ(lines[0]["at"], kStart);
  EXPECT_EQ(lines[1]["sdk"], "product");
  EXPECT_EQ(lines[1]["call"], "logEvent");
  EXPECT_EQ(lines[1]["name"], "timer");
  EXPECT_EQ(lines[1]["properties"].dump(), R"({"time":"1"})");
}

TEST_F(AnalyticsSenderServiceTest, PayloadKeepsInsertionOrderInTheLogAndInBothSdks) {
  // The value "1,234" contains the same comma that separates pairs in the log text, where it is
  // not escaped; in the JSON records it remains one string.
  MakeService()->Send("progress", {{"place_name", "Level_1"}, {"level", "4"}, {"time", "1,234"}});
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: progress; payload: "
                            "{place_name=Level_1,level=4,time=1,234}"));
  auto lines = OutboxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["token"], "qmxwva");
  // The outbox is parsed as ordered_json, so comparing the dumped text checks the order of the
  // keys as well as their values.
  EXPECT_EQ(lines[0]["callbackParameters"].dump(), R"({"place_name":"Level_1","level":"4","time":"1,234"})");
  EXPECT_EQ(lines[1]["properties"].dump(), R"({"place_name":"Level_1","level":"4","time":"1,234"})");
}

TEST_F(AnalyticsSenderServiceTest, UnknownEventIsLoggedAsAnErrorAndReachesNeitherSdk) {
  MakeService()->Send("levelup", {{"time", "3"}});
  const auto& lines = log->Lines();
  ASSERT_GE(lines.size(), 2u);
  // Counted from the end, since other lines may come before. The payload line precedes the error,
  // which shows that logging happens before the token lookup fails.
  EXPECT_EQ(lines[lines.size() - 2], "[info] <color=green>AnalyticsSenderService.Send</color> event: levelup; payload: {time=3}");
  EXPECT_EQ(lines.back(), "[error] Error send analytic event: levelup: [no attribution token for the event 'levelup']");
  EXPECT_TRUE(OutboxText().empty());
}

TEST_F(AnalyticsSenderServiceTest, EmptyPayloadGivesBracesAndAnEventWithoutParameters) {
  MakeService()->Send("tutorial", {});
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: tutorial; payload: {}"));
  auto lines = OutboxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["token"], "ruwylo");
  // The parameters are present as an empty object rather than left out of the record.
  EXPECT_EQ(lines[0]["callbackParameters"].dump(), "{}");
  EXPECT_EQ(lines[1]["properties"].dump(), "{}");
}

TEST_F(AnalyticsSenderServiceTest, AbsentValuePrintsEmptyButStopsAtTheAttributionSender) {
  // An absent value differs from an empty one: the log prints both as nothing after "=", but the
  // attribution sender rejects the absent one. The empty outbox shows that the valid "x" is not
  // sent alone and that the product sender is not reached.
  MakeService()->Send("timer", {{"time", std::nullopt}, {"x", "1"}});
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: timer; payload: {time=,x=1}"));
  EXPECT_TRUE(log->Contains("[error] Error send analytic event: timer: [the payload value of 'time' is absent]"));
  EXPECT_TRUE(OutboxText().empty());
}

TEST_F(AnalyticsSenderServiceTest, FirstServiceStaysRegisteredUntilItIsDestroyed) {
  EXPECT_EQ(AnalyticsSenderService::Instance(), nullptr);
  AnalyticsSenderService* first = MakeService();
  MakeService();
  EXPECT_EQ(AnalyticsSenderService::Instance(), first);
  engine::Scene::Active()->DestroyImmediate(&first->Object());
  // The second service still exists but does not take over: once the registered one is gone,
  // Instance() is null and the free function below drops its event with an error.
  EXPECT_EQ(AnalyticsSenderService::Instance(), nullptr);
  SendAnalyticsEvent("timer", {{"time", "1"}});
  EXPECT_TRUE(log->Contains("[error] no analytics service in the scene; event timer dropped"));
  EXPECT_TRUE(OutboxText().empty());
}

TEST_F(AnalyticsSenderServiceTest, TokensOfTheThreeEvents) {
  EXPECT_EQ(AttributionEventMap::GetToken("timer"), "bd4k2e");
  EXPECT_EQ(AttributionEventMap::GetToken("tutorial"), "ruwylo");
  EXPECT_EQ(AttributionEventMap::GetToken("progress"), "qmxwva");
  // Fails when an event is added to the map, as a reminder to list its token here.
  EXPECT_EQ(AttributionEventMap::eventToToken.size(), 3u);
  // The lookup is case-sensitive, and an unknown name throws instead of returning an empty token.
  EXPECT_THROW(AttributionEventMap::GetToken("Timer"), std::out_of_range);
}

TEST_F(AnalyticsSenderServiceTest, ApiKeyComesFromTheSettingAndIsNeverWrittenOut) {
  const std::string configured = "0123456789abcdef0123456789abcdef";
  // Must be stored before MakeService, because creating a service is what configures the SDK with
  // the key.
  Store().SetString(ProductAnalyticsSender::API_KEY_SETTING, configured);
  MakeService()->Send("timer", {{"time", "2"}});
  ASSERT_EQ(OutboxLines().size(), 2u);

  // A malformed key leaves the product SDK uninitialised: its events are dropped, attribution goes on.
  Store().SetString(ProductAnalyticsSender::API_KEY_SETTING, "not-a-key");
  MakeService();  // configures the shared SDK again
  // Instance() is still the first service; the second one matters only for the reconfiguration its
  // creation caused.
  AnalyticsSenderService::Instance()->Send("timer", {{"time", "3"}});
  auto lines = OutboxLines();
  // Two records from the first send plus one attribution record from this one.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]["sdk"], "attribution");
  EXPECT_TRUE(log->Contains("[warning] product analytics: not initialised, event timer dropped"));

  // Scans the whole log, covering both the valid and the malformed configuration, for the
  // configured key and the built-in default.
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.find(configured), std::string::npos) << line;
    EXPECT_EQ(line.find(ProductAnalyticsSender::DEFAULT_API_KEY), std::string::npos) << line;
  }
  EXPECT_EQ(OutboxText().find(configured), std::string::npos);
}

}  // namespace
