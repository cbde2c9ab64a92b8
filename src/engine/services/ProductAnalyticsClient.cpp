// The product analytics client: events by name with ordered properties, sent under an API key.
#include "engine/services/ProductAnalyticsClient.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Uppercase digits are refused too; the key is not converted to lowercase.
bool IsApiKey(const std::string& key) {
  return key.size() == 32 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

ProductAnalyticsClient& ProductAnalyticsClient::Instance() {
  static ProductAnalyticsClient client;
  return client;
}

bool ProductAnalyticsClient::Initialize(std::string apiKey) {
  if (!IsApiKey(apiKey)) {
    // Clearing matters on a repeated call: a bad key also discards an earlier good one, and later
    // events are dropped until a valid key is given.
    apiKey_.clear();
    Log::Error("product analytics: the API key is not 32 lowercase hexadecimal digits; events are not sent");
    return false;
  }
  apiKey_ = std::move(apiKey);
  if (logging_) Log::Info("product analytics: initialised");
  return true;
}

void ProductAnalyticsClient::LogEvent(std::string_view name, const AnalyticsProperties& properties) {
  Record(name, &properties);
}

void ProductAnalyticsClient::LogEvent(std::string_view name) { Record(name, nullptr); }

// Both LogEvent overloads end here. A null pointer leaves "properties" out of the line, while an
// empty map still writes "properties":{}.
void ProductAnalyticsClient::Record(std::string_view name, const AnalyticsProperties* properties) {
  if (!IsInitialized()) {
    // This warning does not depend on logging_, so lost events show even with the client's own
    // logging off.
    Log::Warning("product analytics: not initialised, event " + std::string(name) + " dropped");
    return;
  }
  nlohmann::ordered_json line;
  line["sdk"] = "product";
  line["call"] = "logEvent";
  line["at"] = Time::UtcNowTicks();
  line["name"] = name;
  if (properties) {
    line["properties"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *properties) {
      if (value) {
        line["properties"][key] = *value;
      } else {
        // An explicit null keeps the key in the line, so an absent value can be told from a
        // property that was not given.
        line["properties"][key] = nullptr;
      }
    }
  }
  if (logging_) Log::Info("product analytics: event " + std::string(name));
  // Invalid UTF-8 in a name or value becomes the replacement character instead of making dump
  // throw.
  AnalyticsOutbox::Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace engine
