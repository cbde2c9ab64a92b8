// Sends events to the product analytics SDK by name, the payload as the property map.
#pragma once

#include "analytics/AnalyticsSender.h"

class ProductAnalyticsSender : public AnalyticsSender {
 public:
  /// Settings key of the SDK's API key; the default below serves when it is not set.
  static constexpr const char* API_KEY_SETTING = "ProductAnalyticsSender.apiKey";
  static constexpr const char* DEFAULT_API_KEY = "b47c9d03a5f2e816c0d4b9a37e52f1a8";

  /// Configures the shared SDK: its logging on, initialised with the configured key.
  ProductAnalyticsSender();

  void Send(const std::string& nameEvent, const AnalyticsPayload& payload) override;
};
