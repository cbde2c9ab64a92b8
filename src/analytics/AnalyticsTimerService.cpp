// Measures play time across launches, counts sessions and announces minutes and day intervals.
#include "analytics/AnalyticsTimerService.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"

namespace {

// A raw pointer, not a weak handle: the destroyed hook must still see its own registration.
AnalyticsTimerService* instance = nullptr;

constexpr double kTicksPerMinute = 60.0 * engine::kTicksPerSecond;

// Keeps the fraction of a minute; the result is negative when the stamp lies ahead of the current
// clock.
double MinutesSince(std::int64_t ticks) {
  return static_cast<double>(engine::Time::UtcNowTicks() - ticks) / kTicksPerMinute;
}

}  // namespace

AnalyticsTimerService* AnalyticsTimerService::Instance() { return instance; }

int AnalyticsTimerService::GetCurrentMinutes() const { return static_cast<int>(_totalTime / SecondsPerMinute); }

void AnalyticsTimerService::OnCreate() {
  // The newest service takes over the registration, even from one still alive.
  instance = this;
  _interval = MinutesInDay;
  engine::Log::Info("[AnalyticsTimerService] SetDayInterval " + std::to_string(MinutesInDay));
}

void AnalyticsTimerService::OnStart() { Begin(); }

void AnalyticsTimerService::Begin() {
  engine::Log::Info("[AnalyticsTimerService] Begin");
  // Written on the first launch only, and before SessionStart, whose day report returns early
  // while this date is 0.
  if (_firstRunDate.Value() == 0) _firstRunDate.SetValue(engine::Time::UtcNowTicks());
  _isInitialized = true;
  SessionStart();
  ReportMinutes();
}

// Resumes counting from the stored total. A new session is counted only after a long enough break,
// so a short pause continues the old one.
void AnalyticsTimerService::SessionStart() {
  if (_isSessionActive) return;
  engine::Log::Info("[AnalyticsTimerService] Start");
  // Restarting the frame clock here keeps the time spent paused out of the total.
  _prevTime = static_cast<float>(engine::Time::UnscaledTime());
  _totalTime = _totalTimeStorage.Value();
  _lastSessionTime = _lastSessionTimeStorage.Value();
  const auto gap = static_cast<std::int64_t>(MinutesSince(_lastSessionTime));
  if (gap >= MinSessionPauseMin) {
    _sessionsNum.SetValue(_sessionsNum.Value() + 1);
    // Needs the total loaded above, since the day report also passes on the current minutes.
    ReportDays();
  }
  _isSessionActive = true;
}

// Stores the total that OnFrame keeps in memory and stamps the end, from which the next
// SessionStart measures the break. The active flag makes a second call do nothing, as when a pause
// is followed by a shutdown.
void AnalyticsTimerService::SessionEnd() {
  if (!_isSessionActive) return;
  engine::Log::Info("[AnalyticsTimerService] End");
  _totalTimeStorage.SetValue(_totalTime);
  _lastSessionTimeStorage.SetValue(engine::Time::UtcNowTicks());
  _isSessionActive = false;
}

void AnalyticsTimerService::OnFrame() {
  if (!_isSessionActive || !_isInitialized) return;
  const auto now = static_cast<float>(engine::Time::UnscaledTime());
  _totalTime += now - _prevTime;
  _prevTime = now;
  ReportMinutes();
}

void AnalyticsTimerService::ReportMinutes() {
  const int m = GetCurrentMinutes();
  // The last minute announced is MaxTrackingMinutes - 1. The comparison with the stored minute
  // keeps later frames, and a relaunch within the same minute, from announcing it again.
  if (m > MaxTrackingMinutes - 1 || m == _lastReportedMinutes.Value()) return;
  _lastReportedMinutes.SetValue(m);
  OnMinutePassed.Raise(m, _sessionsNum.Value());
  engine::Log::Info("<color=yellow>ReportMinutes</color> OnMinutePassed minutes = " + std::to_string(m) +
                    " sessionsNum = " + std::to_string(_sessionsNum.Value()));
}

void AnalyticsTimerService::ReportDays() {
  const std::int64_t firstRun = _firstRunDate.Value();
  if (firstRun == 0) return;
  // Whole intervals since the first run: with an interval of 10, 25 minutes give 2.
  const int d = static_cast<int>(MinutesSince(firstRun) / _interval);
  // Only a higher number than the stored one is announced, and intervals passed in between are
  // skipped: from 2 to 5 raises just 5.
  if (_lastReportedDay.Value() >= d) return;
  _lastReportedDay.SetValue(d);
  const int minutes = GetCurrentMinutes();
  const int sessions = _sessionsNum.Value();
  OnDayPassed.Raise(d, minutes, sessions);
  engine::Log::Info("<color=yellow>ReportDays</color> OnDayPassed daysSpent = " + std::to_string(d) +
                    " totalTimeStorage = " + std::to_string(minutes) + " sessionsNum = " + std::to_string(sessions));
}

void AnalyticsTimerService::OnApplicationPause(bool paused) {
  if (!_isInitialized) return;
  if (paused) {
    SessionEnd();
  } else {
    SessionStart();
  }
}

void AnalyticsTimerService::SetDayInterval(int interval) {
  engine::Log::Info("[AnalyticsTimerService] Day Interval was set to " + std::to_string(interval));
  // Zero or a negative value falls back to a full day, which also keeps the division in ReportDays
  // off zero.
  _interval = interval <= 0 ? MinutesInDay : interval;
}

void AnalyticsTimerService::Shutdown() {
  if (_shutDown) return;
  // Set before anything else, so that a repeated call, such as one from OnDestroyed, returns at
  // once.
  _shutDown = true;
  engine::Log::Info("[AnalyticsTimerService] Shutdown");
  if (instance == this) instance = nullptr;
  SessionEnd();
  GetScene().Destroy(&Object());
}

void AnalyticsTimerService::OnDestroyed() {
  // Covers an object destroyed without a Shutdown call, so that its open session is still stored.
  if (instance != nullptr) {
    Shutdown();
  }
}

void AnalyticsTimerService::ClearStored() {
  _firstRunDate.Clear();
  _totalTimeStorage.Clear();
  _lastReportedMinutes.Clear();
  _sessionsNum.Clear();
  _lastReportedDay.Clear();
  _lastSessionTimeStorage.Clear();
}

void AnalyticsTimerService::CheatReset() {
  engine::Log::Info("[AnalyticsTimerService] CheatReset");
  if (instance != nullptr) {
    instance->ClearStored();
    instance->Shutdown();
    return;
  }
  // With no service registered, the values are deleted straight from the store by key.
  for (const char* key : {"AnalyticsTimerService.firstRunDate", "AnalyticsTimerService.totalTime",
                          "AnalyticsTimerService.lastReportedMinutes", "AnalyticsTimerService.numSessions",
                          "AnalyticsTimerService.lastReportedDay", "AnalyticsTimerService.lastSessionTimeStorage"})
    engine::Prefs().DeleteKey(key);
}
