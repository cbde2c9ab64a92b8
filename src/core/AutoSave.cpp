// Saves the whole game shortly after progress and every few seconds of play.
#include "core/AutoSave.h"

#include <charconv>
#include <cmath>

#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"

void AutoSave::Request(engine::Scene& scene) {
  if (AutoSave* autosave = engine::Registry<AutoSave>::Of(scene).First()) autosave->RequestSave();
}

float AutoSave::PeriodFrom(const std::string& text, std::string* problem) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && at == end && std::isfinite(value) && value >= kShortestPeriod && value <= kLongestPeriod)
    return value;
  if (problem) *problem = "expected seconds from 1 to 3600, found '" + text.substr(0, 40) + "'";
  return kDefaultPeriod;
}

void AutoSave::OnStart() {
  period_ = kDefaultPeriod;
  // Set by hand (`prefs set`) the value may be stored as text; any kind that reads as a number does.
  if (auto entry = engine::Prefs().Find(kPeriodKey)) {
    std::string problem;
    period_ = PeriodFrom(entry->value, &problem);
    if (!problem.empty()) engine::Log::Warning(std::string(kPeriodKey) + ": " + problem + "; saving every 30 s");
  }
  periodStart_ = engine::Time::GameTime();
}

void AutoSave::OnAfterFrame() {
  const double now = engine::Time::GameTime();
  if (requested_ || now - periodStart_ >= period_) SaveNow();
}

void AutoSave::SaveNow() {
  requested_ = false;
  const double now = engine::Time::GameTime();
  periodStart_ = now;  // a save made for progress also restarts the period
  if (!save) return;
  save();
  lastSave_ = now;
  ++saves_;
}

void AutoSave::OnActivated() { engine::Registry<AutoSave>::Of(GetScene()).Join(this, addOrder_); }

void AutoSave::OnDeactivated() { engine::Registry<AutoSave>::Of(GetScene()).Leave(this, addOrder_); }
