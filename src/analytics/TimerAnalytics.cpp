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
  // The service announces a minute owed from earlier sessions as soon as it starts, which can
  // come before this component's start: listen from creation when the service is already there.
  Subscribe();
}

void TimerAnalytics::OnStart() {
  if (subscribed_) return;
  if (!Subscribe()) engine::Log::Error("TimerAnalytics: no timer service in the scene; minutes are not reported");
}

bool TimerAnalytics::Subscribe() {
  AnalyticsTimerService* timer = AnalyticsTimerService::Instance();
  if (!timer) return false;
  timer->OnMinutePassed.Subscribe(this, &TimerAnalytics::HandleMinutePassed);
  subscribed_ = true;
  return true;
}

void TimerAnalytics::OnDestroyed() {
  if (!subscribed_) return;
  if (AnalyticsTimerService* timer = AnalyticsTimerService::Instance())
    timer->OnMinutePassed.Unsubscribe(this, &TimerAnalytics::HandleMinutePassed);
}

void TimerAnalytics::HandleMinutePassed(int currentMinute, int /*sessionNum*/) {
  SendAnalyticsEvent(AnalyticsEvents::TIMER, {{"time", engine::FormatNumber(currentMinute, "N0")}});
}
