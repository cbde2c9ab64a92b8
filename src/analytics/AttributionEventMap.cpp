// The attribution SDK knows events only by short tokens: this maps event names to them.
#include "analytics/AttributionEventMap.h"

#include <stdexcept>

#include "analytics/AnalyticsEvents.h"

const std::map<std::string, std::string> AttributionEventMap::eventToToken = {
    {AnalyticsEvents::TIMER, "bd4k2e"},
    {AnalyticsEvents::TUTORIAL, "ruwylo"},
    {AnalyticsEvents::PROGRESS, "qmxwva"},
};

const std::string& AttributionEventMap::GetToken(const std::string& eventName) {
  auto it = eventToToken.find(eventName);
  if (it == eventToToken.end()) throw std::out_of_range("no attribution token for the event '" + eventName + "'");
  return it->second;
}
