// Turns each minute the timer service announces into a "timer" event.
#include "analytics/TimerAnalytics.h"

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "engine/log/Log.h"
#include "engine/services/NumberFormat.h"

namespace {
engine::Ref<TimerAnalytics> instance;
}  // namespace

TimerAnalytics* TimerAnalytics::Instance() { return instance.Get(); }

void TimerAnalytics::OnCreate() {
  if (!instance) instance = this;
}

void TimerAnalytics::OnStart() {
  AnalyticsTimerService* timer = AnalyticsTimerService::Instance();
  if (!timer) {
    engine::Log::Error("TimerAnalytics: no timer service in the scene; minutes are not reported");
    return;
  }
  timer->OnMinutePassed.Subscribe(this, &TimerAnalytics::HandleMinutePassed);
  subscribed_ = true;
}

void TimerAnalytics::OnDestroyed() {
  if (!subscribed_) return;
  if (AnalyticsTimerService* timer = AnalyticsTimerService::Instance())
    timer->OnMinutePassed.Unsubscribe(this, &TimerAnalytics::HandleMinutePassed);
}

void TimerAnalytics::HandleMinutePassed(int currentMinute, int /*sessionNum*/) {
  SendAnalyticsEvent(AnalyticsEvents::TIMER, {{"time", engine::FormatNumber(currentMinute, "N0")}});
}
