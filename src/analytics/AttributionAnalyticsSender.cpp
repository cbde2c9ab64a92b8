// Sends events to the attribution SDK by token, the payload as callback parameters.
#include "analytics/AttributionAnalyticsSender.h"

#include <stdexcept>

#include "analytics/AttributionEventMap.h"
#include "engine/log/Log.h"
#include "engine/services/AttributionClient.h"
#include "engine/services/AttributionEvent.h"

// Finds the token first, copies the payload into an SDK event while building the same pairs as log
// text, and tracks the event last. An exception for a missing token or value leaves before
// anything is logged or tracked.
void AttributionAnalyticsSender::Send(const std::string& nameEvent, const AnalyticsPayload& payload) {
  const std::string& token = AttributionEventMap::GetToken(nameEvent);
  engine::AttributionEvent event(token);
  std::string parameters;
  for (const auto& [key, value] : payload) {
    if (!value) throw std::invalid_argument("the payload value of '" + key + "' is absent");
    event.AddCallbackParameter(key, *value);
    // The comma goes in front of every pair but the first: a=1 and b=2 are logged as {a=1,b=2}.
    if (!parameters.empty()) parameters += ",";
    parameters += key + "=" + *value;
  }
  engine::Log::Info("AttributionAnalyticsSender.Send token: " + token + "; callback parameters: {" + parameters + "}");
  engine::AttributionClient::TrackEvent(event);
}
