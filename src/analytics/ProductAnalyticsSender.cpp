// Sends events to the product analytics SDK by name, the payload as the property map.
#include "analytics/ProductAnalyticsSender.h"

#include "engine/services/ProductAnalyticsClient.h"
#include "engine/storage/SettingsStore.h"

ProductAnalyticsSender::ProductAnalyticsSender() {
  auto& sdk = engine::ProductAnalyticsClient::Instance();
  sdk.SetLoggingEnabled(true);
  sdk.Initialize(engine::Prefs().GetString(API_KEY_SETTING, DEFAULT_API_KEY));
}

void ProductAnalyticsSender::Send(const std::string& nameEvent, const AnalyticsPayload& payload) {
  engine::ProductAnalyticsClient::Instance().LogEvent(nameEvent, payload);
}
