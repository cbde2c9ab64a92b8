// The attribution SDK knows events only by short tokens: this maps event names to them.
#pragma once

#include <map>
#include <string>

class AttributionEventMap {
 public:
  /// The token for the event; throws std::out_of_range for a name that has none.
  static const std::string& GetToken(const std::string& eventName);

  static const std::map<std::string, std::string> eventToToken;
};
