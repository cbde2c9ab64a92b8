// Anything that takes the game's analytics events: a name plus an ordered payload.
#pragma once

#include <string>

#include "engine/services/AnalyticsOutbox.h"

/// Keys in insertion order; values are texts, possibly absent.
using AnalyticsPayload = engine::AnalyticsProperties;

class AnalyticsSender {
 public:
  virtual ~AnalyticsSender() = default;
  /// Hands on one event; may throw when the event cannot be sent.
  virtual void Send(const std::string& nameEvent, const AnalyticsPayload& payload) = 0;
};
