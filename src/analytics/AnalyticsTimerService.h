// Measures play time across launches, counts sessions and announces each new minute of play (up
// to the 59th) and each passed day interval; its counters live in the settings store.
#pragma once

#include <cstdint>

#include "core/StoredDoubleValue.h"
#include "core/StoredIntValue.h"
#include "core/StoredLongValue.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

class AnalyticsTimerService : public engine::Component {
 public:
  static constexpr int SecondsPerMinute = 60;
  static constexpr int MinSessionPauseMin = 5;
  static constexpr int MinutesInDay = 1440;
  static constexpr int MaxTrackingMinutes = 60;

  /// The registered service, or nullptr.
  static AnalyticsTimerService* Instance();

  /// (currentMinute, sessionNum): a new whole minute of total play time.
  engine::Event<int, int> OnMinutePassed;
  /// (daysNumber, time in minutes, sessionNum): a new whole day interval since the first run.
  engine::Event<int, int, int> OnDayPassed;

  /// Total play time in seconds, live.
  double TotalTime() const { return _totalTime; }
  /// Whole minutes of total play time.
  int GetCurrentMinutes() const;

  /// Records the first run, starts a session and announces the current minute.
  void Begin();
  /// Day intervals last `interval` minutes (1440 when not positive).
  void SetDayInterval(int interval);
  /// Ends the session, unregisters and destroys the service's object.
  void Shutdown();
  /// Debugging reset of every stored counter.
  static void CheatReset();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroyed() override;

 private:
  void SessionStart();
  void SessionEnd();
  void ReportMinutes();
  void ReportDays();
  void ClearStored();

  // Bounds that stored damage cannot pass: clock times between year 1 and 9999 (0 is "never"),
  // play time up to about 30 years, counts that stay clear of overflow when incremented.
  static constexpr std::int64_t kLatestTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  static constexpr double kMostSeconds = 1e9;
  static constexpr int kMostCount = 1000000000;
  StoredLongValue _firstRunDate{"AnalyticsTimerService.firstRunDate", 0, 0, kLatestTicks};
  StoredDoubleValue _totalTimeStorage{"AnalyticsTimerService.totalTime", 0, 0.0, kMostSeconds};
  StoredIntValue _lastReportedMinutes{"AnalyticsTimerService.lastReportedMinutes", 0, 0, kMostCount};
  StoredIntValue _sessionsNum{"AnalyticsTimerService.numSessions", 0, 0, kMostCount};
  StoredIntValue _lastReportedDay{"AnalyticsTimerService.lastReportedDay", 0, 0, kMostCount};
  StoredLongValue _lastSessionTimeStorage{"AnalyticsTimerService.lastSessionTimeStorage", 0, 0, kLatestTicks};
  double _totalTime = 0.0;
  float _prevTime = 0.0f;
  std::int64_t _lastSessionTime = 0;
  bool _isSessionActive = false;
  bool _isInitialized = false;
  int _interval = MinutesInDay;
  bool _shutDown = false;
};
