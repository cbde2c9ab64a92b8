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

  StoredLongValue _firstRunDate{"AnalyticsTimerService.firstRunDate", 0};
  StoredDoubleValue _totalTimeStorage{"AnalyticsTimerService.totalTime", 0};
  StoredIntValue _lastReportedMinutes{"AnalyticsTimerService.lastReportedMinutes", 0};
  StoredIntValue _sessionsNum{"AnalyticsTimerService.numSessions", 0};
  StoredIntValue _lastReportedDay{"AnalyticsTimerService.lastReportedDay", 0};
  StoredLongValue _lastSessionTimeStorage{"AnalyticsTimerService.lastSessionTimeStorage", 0};
  double _totalTime = 0.0;
  float _prevTime = 0.0f;
  std::int64_t _lastSessionTime = 0;
  bool _isSessionActive = false;
  bool _isInitialized = false;
  int _interval = MinutesInDay;
  bool _shutDown = false;
};
