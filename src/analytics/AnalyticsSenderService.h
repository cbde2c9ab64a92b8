// The one dispatch service: logs every analytics event and hands it to each SDK sender in turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsSender.h"
#include "engine/scene/Component.h"

class AnalyticsSenderService : public engine::Component, public AnalyticsSender {
 public:
  /// The registered service, or nullptr before one is created.
  static AnalyticsSender* Instance();

  /// Logs the event, then sends it to the attribution and the product sender; a failure is
  /// logged as an error and stops the senders after the failing one.
  void Send(const std::string& nameEvent, const AnalyticsPayload& payload) override;

  /// "{k1=v1,k2=v2}" in payload order; an absent value prints as nothing.
  static std::string PayloadText(const AnalyticsPayload& payload);

  std::vector<std::unique_ptr<AnalyticsSender>> analyticsSenders;

 protected:
  void OnCreate() override;
};

/// Sends through the registered service; without one the event is dropped with an error line.
void SendAnalyticsEvent(const std::string& nameEvent, const AnalyticsPayload& payload);
