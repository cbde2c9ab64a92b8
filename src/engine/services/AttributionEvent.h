// One event of the attribution analytics client: a short token and its callback parameters.
#pragma once

#include <string>
#include <utility>

#include "engine/services/AnalyticsOutbox.h"

namespace engine {

struct AttributionEvent {
  explicit AttributionEvent(std::string eventToken) : token(std::move(eventToken)) {}

  /// Adds a parameter after those already added.
  void AddCallbackParameter(std::string key, std::string value) {
    callbackParameters.emplace_back(std::move(key), std::move(value));
  }

  std::string token;
  AnalyticsFields callbackParameters;
};

}  // namespace engine
