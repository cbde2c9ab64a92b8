// The attribution analytics client: tracks events known by short tokens.
#include "engine/services/AttributionClient.h"

#include <nlohmann/json.hpp>

#include "engine/time/Time.h"

namespace engine {

void AttributionClient::TrackEvent(const AttributionEvent& event) {
  nlohmann::ordered_json line;
  line["sdk"] = "attribution";
  line["call"] = "trackEvent";
  line["at"] = Time::UtcNowTicks();
  line["token"] = event.token;
  // Creating the object before the loop makes an event without parameters still write
  // "callbackParameters":{}.
  line["callbackParameters"] = nlohmann::ordered_json::object();
  // A repeated key keeps its first position but takes the last value added.
  for (const auto& [key, value] : event.callbackParameters) line["callbackParameters"][key] = value;
  // Without the replace handler, dump would throw on invalid UTF-8.
  AnalyticsOutbox::Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace engine
