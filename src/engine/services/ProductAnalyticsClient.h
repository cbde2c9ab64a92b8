// The product analytics client: events by name with ordered properties, sent under an API key.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/AnalyticsOutbox.h"

namespace engine {

class ProductAnalyticsClient {
 public:
  /// The one shared client.
  static ProductAnalyticsClient& Instance();

  /// Turns the client's own log lines on or off (they never show the API key).
  void SetLoggingEnabled(bool enabled) { logging_ = enabled; }
  bool LoggingEnabled() const { return logging_; }

  /// Keeps the key for uploads. A key that is not 32 lowercase hexadecimal digits is refused with
  /// an error line and leaves the client uninitialised; returns whether it was accepted.
  bool Initialize(std::string apiKey);
  bool IsInitialized() const { return !apiKey_.empty(); }

  /// Records {"sdk":"product","call":"logEvent","at":<UTC ticks>,"name":...,"properties":{...}} in
  /// the outbox (an absent value is null). Before a successful Initialize the event is dropped
  /// with a warning.
  void LogEvent(std::string_view name, const AnalyticsProperties& properties);
  /// As above without a property map: the line has no "properties" member.
  void LogEvent(std::string_view name);

 private:
  ProductAnalyticsClient() = default;
  void Record(std::string_view name, const AnalyticsProperties* properties);

  std::string apiKey_;  // never logged and never written to the outbox
  bool logging_ = false;
};

}  // namespace engine
