// The analytics settings of a data directory, and the delivery of its outbox while a game runs:
// started only with the player's consent and a usable endpoint.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/AnalyticsDelivery.h"

namespace engine {
class SettingsStore;
}

struct AnalyticsSettings {
  static constexpr const char* kEndpointKey = "Settings.analyticsEndpoint";
  static constexpr const char* kConsentKey = "Settings.analyticsConsent";
  static constexpr const char* kCapKey = "Settings.analyticsOutboxMaxBytes";
  static constexpr const char* kInstallIdKey = "Settings.analyticsInstallId";

  enum class Consent { NotAsked, Yes, No };

  std::string endpoint;
  std::string endpointProblem;  // empty: the endpoint may be used
  Consent consent = Consent::NotAsked;
  std::string apiKey;           // empty when the setting cannot go into a header
  std::string apiKeyProblem;
  std::uint64_t capBytes = 0;
  std::string capProblem;
  std::string installId;        // empty until one is made

  /// Reads every setting; values of any kind are taken (a "1" written as text counts as yes).
  static AnalyticsSettings Read(engine::SettingsStore& store);
  /// The install's id, made (random, from nothing about the machine or the user) and stored
  /// when there is none yet.
  static std::string EnsureInstallId(engine::SettingsStore& store);
  static bool StoreConsent(engine::SettingsStore& store, bool yes);
  static const char* ConsentName(Consent consent);

  engine::DeliveryConfig DeliveryConfigFor() const;
};

/// A running game's side of analytics: stamps and caps the outbox, and delivers it while allowed.
class AnalyticsUplink {
 public:
  AnalyticsUplink() = default;
  ~AnalyticsUplink();
  AnalyticsUplink(const AnalyticsUplink&) = delete;
  AnalyticsUplink& operator=(const AnalyticsUplink&) = delete;

  /// Reads the settings of `store` (the outbox path must already be set) and starts delivery
  /// when the endpoint is usable and consent was given. Headless runs never ask for consent.
  void Begin(engine::SettingsStore& store, bool headless);
  /// True while a window should ask the player (no answer stored, an endpoint to send to).
  bool WantsConsent() const { return wantsConsent_; }
  /// The player's answer: stored, and delivery starts on yes.
  void Answer(bool yes);
  /// Stops delivery, spending up to `drainSeconds` on what is still queued.
  void End(double drainSeconds);
  bool Delivering() const { return delivery_ != nullptr; }
  const std::string& Endpoint() const { return settings_.endpoint; }

 private:
  void StartDelivery();

  engine::SettingsStore* store_ = nullptr;
  AnalyticsSettings settings_;
  bool wantsConsent_ = false;
  std::unique_ptr<engine::AnalyticsDelivery> delivery_;
};
