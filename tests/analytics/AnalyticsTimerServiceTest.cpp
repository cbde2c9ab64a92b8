// Play time across launches: sessions, minutes and day intervals, with a hand-set clock.
#include "analytics/AnalyticsTimerService.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/AnalyticsFixture.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/TimerAnalytics.h"
#include "engine/scene/Scene.h"

namespace {

class AnalyticsTimerServiceTest : public AnalyticsFixture {
 protected:
  /// A fresh start of the program: a new scene (the unscaled clock restarts) with the services.
  void Launch() {
    scene.reset();
    scene = std::make_unique<engine::Scene>("Level_1");
    scene->Build([&] {
      engine::SceneObject* o = scene->CreateObject("Services");
      o->AddComponent<AnalyticsSenderService>();
      timer = o->AddComponent<AnalyticsTimerService>();
      o->AddComponent<TimerAnalytics>();
    });
    timer->OnMinutePassed.Subscribe([this](int m, int s) { minutes.emplace_back(m, s); });
    timer->OnDayPassed.Subscribe([this](int d, int m, int s) { days.push_back({d, m, s}); });
    scene->Frame(0.0f);  // starts run before the first frame
  }
  /// Plays `seconds` of real time in frames of one second (the wall clock moves along).
  void Play(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.AdvanceSeconds(1.0);
      scene->Frame(1.0f);
    }
  }
  /// The application pauses for `minutesAway` of wall-clock time and comes back.
  void PauseFor(double minutesAway) {
    scene->ApplicationPause(true);
    clock.AdvanceSeconds(minutesAway * 60.0);
    scene->ApplicationPause(false);
  }
  void TearDown() override {
    scene.reset();
    AnalyticsFixture::TearDown();
  }

  std::unique_ptr<engine::Scene> scene;
  AnalyticsTimerService* timer = nullptr;
  std::vector<std::pair<int, int>> minutes;  // (minute, session)
  std::vector<std::vector<int>> days;        // (days, minutes, session)
};

TEST_F(AnalyticsTimerServiceTest, FirstLaunchCountsOneSessionAndWaitsSixtySecondsForMinuteOne) {
  Launch();
  EXPECT_EQ(Store().GetString("AnalyticsTimerService.firstRunDate"), std::to_string(kStart));
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 1);
  EXPECT_TRUE(days.empty());
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.lastReportedDay", -1), -1);  // d = 0 is not announced
  EXPECT_TRUE(log->Contains("[info] [AnalyticsTimerService] SetDayInterval 1440"));
  EXPECT_EQ(LogLinesStartingWith("[info] [AnalyticsTimerService]"),
            (std::vector<std::string>{"[info] [AnalyticsTimerService] SetDayInterval 1440",
                                      "[info] [AnalyticsTimerService] Begin", "[info] [AnalyticsTimerService] Start"}));
  Play(59);
  EXPECT_TRUE(minutes.empty());
  Play(1);
  EXPECT_EQ(minutes, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_TRUE(log->Contains("[info] <color=yellow>ReportMinutes</color> OnMinutePassed minutes = 1 sessionsNum = 1"));
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: timer; payload: {time=1}"));
}

TEST_F(AnalyticsTimerServiceTest, OnlyAPauseOfFiveMinutesOrMoreStartsANewSessionAndChecksTheDays) {
  Launch();
  Play(30);
  PauseFor(4.99);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 1);
  EXPECT_EQ(Store().GetString("AnalyticsTimerService.totalTime"), "30.00");  // the pause stored the play time
  PauseFor(5.0);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 2);
  EXPECT_TRUE(days.empty());  // not a day since the first run yet

  PauseFor(24 * 60);  // a day away: new session, first day interval passed
  EXPECT_EQ(days, (std::vector<std::vector<int>>{{1, 0, 3}}));
  EXPECT_TRUE(log->Contains("[info] <color=yellow>ReportDays</color> OnDayPassed daysSpent = 1 totalTimeStorage = 0 sessionsNum = 3"));
  PauseFor(3);  // no new session, so no day check either
  clock.AdvanceSeconds(24 * 3600.0);
  PauseFor(3);
  EXPECT_EQ(days.size(), 1u);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 3);
  PauseFor(5);
  EXPECT_EQ(days.back(), (std::vector<int>{2, 0, 4}));
}

TEST_F(AnalyticsTimerServiceTest, ShorterDayIntervalIsCheckedAtTheNextSession) {
  Launch();
  timer->SetDayInterval(10);
  EXPECT_TRUE(log->Contains("[info] [AnalyticsTimerService] Day Interval was set to 10"));
  PauseFor(25);
  EXPECT_EQ(days, (std::vector<std::vector<int>>{{2, 0, 2}}));
  timer->SetDayInterval(0);  // back to a day
  EXPECT_TRUE(log->Contains("[info] [AnalyticsTimerService] Day Interval was set to 0"));
  PauseFor(5);
  EXPECT_EQ(days.size(), 1u);
}

TEST_F(AnalyticsTimerServiceTest, MinutesOneToFiftyNineAreEachAnnouncedOnceAcrossLaunches) {
  Launch();
  Play(30 * 60 + 20);
  scene->ApplicationPause(true);  // the session end stores the total
  clock.AdvanceSeconds(3600.0);
  Launch();
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 2);
  Play(29 * 60 + 39);  // 59:59 in all
  ASSERT_EQ(minutes.size(), 59u);
  for (int i = 0; i < 59; ++i) EXPECT_EQ(minutes[i].first, i + 1);
  EXPECT_EQ(minutes[29].second, 1);
  EXPECT_EQ(minutes[30].second, 2);
  Play(3 * 60);
  EXPECT_EQ(minutes.size(), 59u);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.lastReportedMinutes"), 59);
  EXPECT_EQ(LogLinesStartingWith("[info] <color=green>AnalyticsSenderService.Send</color> event: timer;").size(), 59u);
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: timer; payload: {time=59}"));
}

TEST_F(AnalyticsTimerServiceTest, KilledAfterMinuteTenButSavedAtFiveAnnouncesFiveAgainThenCountsOn) {
  Store().SetString("AnalyticsTimerService.firstRunDate", std::to_string(kStart - 60 * kMinute));
  Store().SetString("AnalyticsTimerService.totalTime", "300.00");
  Store().SetInt("AnalyticsTimerService.lastReportedMinutes", 10);
  Store().SetInt("AnalyticsTimerService.numSessions", 1);
  Store().SetString("AnalyticsTimerService.lastSessionTimeStorage", std::to_string(kStart - 30 * kMinute));
  Launch();
  EXPECT_EQ(minutes, (std::vector<std::pair<int, int>>{{5, 2}}));
  Play(60);
  Play(60);
  EXPECT_EQ(minutes, (std::vector<std::pair<int, int>>{{5, 2}, {6, 2}, {7, 2}}));
}

TEST_F(AnalyticsTimerServiceTest, PlayTimeOfASessionIsKeptWhenTheServiceGoesAway) {
  Launch();
  Play(90);
  Launch();  // the old scene's service shut down and stored its session
  EXPECT_TRUE(log->Contains("[info] [AnalyticsTimerService] Shutdown"));
  EXPECT_DOUBLE_EQ(timer->TotalTime(), 90.0);
  EXPECT_EQ(timer->GetCurrentMinutes(), 1);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions"), 1);  // back within five minutes
}

TEST_F(AnalyticsTimerServiceTest, CheatResetClearsTheRunningServiceOrDeletesTheKeys) {
  Launch();
  Play(61);
  AnalyticsTimerService::CheatReset();
  EXPECT_EQ(AnalyticsTimerService::Instance(), nullptr);
  EXPECT_EQ(Store().GetString("AnalyticsTimerService.firstRunDate"), "0");
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.numSessions", -1), 0);
  EXPECT_EQ(Store().GetInt("AnalyticsTimerService.lastReportedMinutes", -1), 0);
  // The shutdown's session end writes the live total and end time after the clearing.
  EXPECT_EQ(Store().GetString("AnalyticsTimerService.totalTime"), "61.00");
  scene->Frame(0.0f);  // the object goes at the end of the frame
  EXPECT_EQ(scene->Find("Services"), nullptr);

  AnalyticsTimerService::CheatReset();  // no service now
  for (const char* key : {"AnalyticsTimerService.firstRunDate", "AnalyticsTimerService.totalTime",
                          "AnalyticsTimerService.lastReportedMinutes", "AnalyticsTimerService.numSessions",
                          "AnalyticsTimerService.lastReportedDay", "AnalyticsTimerService.lastSessionTimeStorage"})
    EXPECT_FALSE(Store().HasKey(key)) << key;
}

}  // namespace
