// Sends events to the attribution SDK by token, the payload as callback parameters.
#pragma once

#include "analytics/AnalyticsSender.h"

class AttributionAnalyticsSender : public AnalyticsSender {
 public:
  /// Throws std::out_of_range for an event without a token and std::invalid_argument for an
  /// absent payload value; nothing reaches the SDK then.
  void Send(const std::string& nameEvent, const AnalyticsPayload& payload) override;
};
