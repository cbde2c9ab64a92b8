// The analytics settings and the delivery of the outbox while a game runs.
#include "app/AnalyticsUplink.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "analytics/ProductAnalyticsSender.h"
#include "app/CommandLine.h"
#include "engine/log/Log.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/storage/SettingsStore.h"

namespace {

// tolower is only defined for unsigned char values and EOF, so a negative char has to be cast
// before the call.
std::string LowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Only reads the store. What is wrong with a value is kept as text in the matching problem field,
// and the logging is left to the caller, as in Begin.
AnalyticsSettings AnalyticsSettings::Read(engine::SettingsStore& store) {
  AnalyticsSettings s;
  if (auto entry = store.Find(kEndpointKey)) s.endpoint = entry->value;
  s.endpointProblem = engine::EndpointProblem(s.endpoint);
  // Case does not matter, so "YES" counts as yes. Any other text, such as "maybe", leaves the
  // consent at NotAsked, and a player with a window is asked again.
  if (auto entry = store.Find(kConsentKey)) {
    const std::string v = LowerText(entry->value);
    if (v == "1" || v == "yes" || v == "true") s.consent = Consent::Yes;
    else if (v == "0" || v == "no" || v == "false") s.consent = Consent::No;
  }
  s.apiKey = store.GetString(ProductAnalyticsSender::API_KEY_SETTING, ProductAnalyticsSender::DEFAULT_API_KEY);
  // A header ends at a line break: a key that could smuggle in more headers is not sent.
  if (!std::all_of(s.apiKey.begin(), s.apiKey.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
    // A refused key does not turn delivery off: StartDelivery logs the problem and goes on with an
    // empty key.
    s.apiKey.clear();
    s.apiKeyProblem = std::string(ProductAnalyticsSender::API_KEY_SETTING) +
                      " holds spaces or control characters and is not sent";
  }
  // The default is set first, so that a refused value leaves it in force and capProblem can quote
  // it.
  s.capBytes = engine::AnalyticsOutbox::kDefaultCapBytes;
  if (auto entry = store.Find(kCapKey)) {
    long long v = 0;
    const std::string& t = entry->value;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars stops at the first character it can't use: "10MB" yields 10 but leaves ptr at the
    // M, so it is refused. A number too large for long long sets ec, and 0 or -5 fails the last
    // test.
    if (ec == std::errc() && ptr == t.data() + t.size() && v > 0)
      s.capBytes = static_cast<std::uint64_t>(v);
    else
      s.capProblem = std::string(kCapKey) + " is not a positive whole number of bytes; the outbox keeps up to " +
                     std::to_string(s.capBytes) + " bytes";
  }
  if (auto entry = store.Find(kInstallIdKey)) s.installId = entry->value;
  return s;
}

std::string AnalyticsSettings::EnsureInstallId(engine::SettingsStore& store) {
  // An id stored as empty text counts as missing and is replaced.
  if (auto entry = store.Find(kInstallIdKey); entry && !entry->value.empty()) return entry->value;
  std::string id = engine::AnalyticsOutbox::NewId();
  store.SetString(kInstallIdKey, id);
  return id;
}

// Writes 1 or 0, the numbers that Read takes as yes and no.
bool AnalyticsSettings::StoreConsent(engine::SettingsStore& store, bool yes) { return store.SetInt(kConsentKey, yes ? 1 : 0); }

const char* AnalyticsSettings::ConsentName(Consent consent) {
  switch (consent) {
    case Consent::Yes: return "yes";
    case Consent::No: return "no";
    case Consent::NotAsked: break;
  }
  return "not given (not asked yet)";
}

engine::DeliveryConfig AnalyticsSettings::DeliveryConfigFor() const {
  engine::DeliveryConfig config;
  config.endpoint = endpoint;
  config.apiKey = apiKey;
  config.userAgent = "hexplanet/" + GameVersionNumber();
  return config;
}

AnalyticsUplink::~AnalyticsUplink() { End(0.0); }

void AnalyticsUplink::Begin(engine::SettingsStore& store, bool headless) {
  store_ = &store;
  settings_ = AnalyticsSettings::Read(store);
  settings_.installId = AnalyticsSettings::EnsureInstallId(store);
  // Stamp and cap are set before the checks below, because each of those may return early and the
  // outbox needs both even while nothing is delivered.
  engine::AnalyticsOutbox::SetStamp(settings_.installId, GameVersionNumber());
  if (!settings_.capProblem.empty()) engine::Log::Warning("analytics outbox: " + settings_.capProblem);
  engine::AnalyticsOutbox::SetCapBytes(settings_.capBytes);

  using Consent = AnalyticsSettings::Consent;
  // Tested before endpointProblem, so an endpoint that was simply never set gives a debug line and
  // not a warning.
  if (settings_.endpoint.empty()) {
    engine::Log::Debug("analytics delivery: off (Settings.analyticsEndpoint is not set)");
    return;
  }
  if (!settings_.endpointProblem.empty()) {
    // The value itself is not shown: it may hold a password.
    engine::Log::Warning("analytics delivery: off: " + settings_.endpointProblem + " (Settings.analyticsEndpoint)");
    return;
  }
  if (settings_.consent == Consent::No) {
    engine::Log::Info("analytics delivery: off (the player said no; Settings.analyticsConsent)");
    return;
  }
  // Reached only with a usable endpoint, so the player is never asked about sending to nowhere.
  if (settings_.consent == Consent::NotAsked) {
    if (headless) {
      engine::Log::Info("analytics delivery: off (no consent given; Settings.analyticsConsent)");
    } else {
      wantsConsent_ = true;
      engine::Log::Info("analytics delivery: waiting for the player's answer");
    }
    return;
  }
  StartDelivery();
}

void AnalyticsUplink::Answer(bool yes) {
  // An answer counts only while the question is open. The flag is cleared at once, so a second
  // call changes nothing.
  if (!wantsConsent_) return;
  wantsConsent_ = false;
  settings_.consent = yes ? AnalyticsSettings::Consent::Yes : AnalyticsSettings::Consent::No;
  if (store_) AnalyticsSettings::StoreConsent(*store_, yes);
  engine::Log::Info(yes ? "analytics delivery: the player agreed" : "analytics delivery: off (the player said no)");
  if (yes) StartDelivery();
}

void AnalyticsUplink::StartDelivery() {
  if (delivery_) return;
  if (!settings_.apiKeyProblem.empty()) engine::Log::Warning("analytics delivery: " + settings_.apiKeyProblem);
  delivery_ = std::make_unique<engine::AnalyticsDelivery>(settings_.DeliveryConfigFor());
  engine::AnalyticsDelivery* delivery = delivery_.get();
  // The listener holds a plain pointer to the delivery, so it must be taken away before delivery_
  // is destroyed; End does this.
  engine::AnalyticsOutbox::SetAppendListener([delivery] { delivery->Notify(); });
  engine::Log::Info("analytics delivery: on, to " + settings_.endpoint);
  delivery_->Start();
}

void AnalyticsUplink::End(double drainSeconds) {
  // Cleared even when no delivery runs: an answer arriving after End can then no longer start one.
  wantsConsent_ = false;
  if (!delivery_) return;
  // The order matters: first no append can reach the delivery through the listener, then it stops,
  // and only then is it destroyed.
  engine::AnalyticsOutbox::SetAppendListener({});
  delivery_->Stop(drainSeconds);
  delivery_.reset();
}
