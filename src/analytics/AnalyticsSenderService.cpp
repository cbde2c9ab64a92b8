// The one dispatch service: logs every analytics event and hands it to each SDK sender in turn.
#include "analytics/AnalyticsSenderService.h"

#include <exception>

#include "analytics/AttributionAnalyticsSender.h"
#include "analytics/ProductAnalyticsSender.h"
#include "engine/log/Log.h"

namespace {
// Keeps one registered service and passes each event through it to the attribution sender, then
// the product sender. OnCreate registers the service and builds that list, so it has to run before
// the first event. Game code calls SendAnalyticsEvent, which looks the service up.
engine::Ref<AnalyticsSenderService> instance;
}  // namespace

AnalyticsSender* AnalyticsSenderService::Instance() { return instance.Get(); }

void AnalyticsSenderService::OnCreate() {
  // The first service keeps the registration: another one created while it stands builds its own
  // senders, but Instance does not return it.
  if (!instance) instance = this;
  analyticsSenders.clear();
  analyticsSenders.push_back(std::make_unique<AttributionAnalyticsSender>());
  analyticsSenders.push_back(std::make_unique<ProductAnalyticsSender>());
}

std::string AnalyticsSenderService::PayloadText(const AnalyticsPayload& payload) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : payload) {
    if (!first) text += ",";
    first = false;
    // A payload of a = "1" and an absent b gives "{a=1,b=}".
    text += key + "=" + (value ? *value : std::string());
  }
  return text + "}";
}

void AnalyticsSenderService::Send(const std::string& nameEvent, const AnalyticsPayload& payload) {
  // The try surrounds the whole loop, so a sender's exception ends the dispatch here and does not
  // reach the code that raised the event.
  try {
    engine::Log::Info("<color=green>AnalyticsSenderService.Send</color> event: " + nameEvent +
                      "; payload: " + PayloadText(payload));
    for (auto& sender : analyticsSenders) sender->Send(nameEvent, payload);
  } catch (const std::exception& e) {
    engine::Log::Error("Error send analytic event: " + nameEvent + ": [" + e.what() + "]");
  } catch (...) {
    engine::Log::Error("Error send analytic event: " + nameEvent + ": [unknown failure]");
  }
}

void SendAnalyticsEvent(const std::string& nameEvent, const AnalyticsPayload& payload) {
  if (AnalyticsSender* service = AnalyticsSenderService::Instance()) {
    service->Send(nameEvent, payload);
    return;
  }
  engine::Log::Error("no analytics service in the scene; event " + nameEvent + " dropped");
}
