/*
 * Moves the player's settings between a plain struct and text entries in the settings store.
 * Loading starts from the struct's defaults and replaces a field only when its stored text passes
 * the range check in Number, which Flag also uses for booleans. Saving writes the fields inside
 * one transaction and commits only if each write succeeded.
 */
#include "engine/services/PlayerSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"

namespace engine {
namespace {

/// Control characters as "?", so one bad value stays one log line.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

/// The stored text of `key` as a number in min..max; nullopt when absent, or (after one warning)
/// when it is not such a number.
std::optional<double> Number(SettingsStore& store, const char* key, double min, double max) {
  const std::optional<StoredEntry> entry = store.Find(key);
  if (!entry) return std::nullopt;
  double value = 0.0;
  const char* begin = entry->value.data();
  const char* end = begin + entry->value.size();
  // The parse must consume the whole text: "0.5x" stops at 'x' and is refused, as is a leading
  // space or '+'.
  auto [at, ec] = std::from_chars(begin, end, value);
  if (ec == std::errc() && at == end && std::isfinite(value) && value >= min && value <= max) return value;
  char range[64];
  std::snprintf(range, sizeof range, "%g to %g", min, max);
  // Cutting to 40 bytes before cleaning keeps a huge stored value from flooding the log.
  Log::Warning(std::string(key) + ": expected a number from " + range + ", found '" + Printable(entry->value.substr(0, 40)) +
               "'; the default is used");
  return std::nullopt;
}

std::optional<bool> Flag(SettingsStore& store, const char* key) {
  const std::optional<double> v = Number(store, key, 0.0, 1.0);
  if (!v) return std::nullopt;
  // Any nonzero value in range counts as true, so "0.5" reads as true, while "2" or "true" warns
  // and gives nullopt.
  return *v != 0.0;
}

}  // namespace

PlayerSettings PlayerSettings::Load(SettingsStore& store) {
  PlayerSettings s;
  if (auto v = Number(store, kMasterVolumeKey, 0.0, 1.0)) s.sound.master = static_cast<float>(*v);
  if (auto v = Number(store, kEffectsVolumeKey, 0.0, 1.0)) s.sound.effects = static_cast<float>(*v);
  if (auto v = Flag(store, kMutedKey)) s.sound.muted = *v;
  if (auto v = Flag(store, kFullscreenKey)) s.fullscreen = *v;
  // Width and height go together: half a remembered size is no size.
  const auto w = Number(store, kWindowWidthKey, kSmallestWindow, kLargestWindow);
  const auto h = Number(store, kWindowHeightKey, kSmallestWindow, kLargestWindow);
  // Both values are already within the window limits here, so the casts cannot overflow; a
  // fraction is cut off, 800.9 becoming 800.
  if (w && h) {
    s.windowWidth = static_cast<int>(*w);
    s.windowHeight = static_cast<int>(*h);
  }
  if (auto v = Number(store, kInterfaceScaleKey, kSmallestScale, kLargestScale)) s.interfaceScale = static_cast<float>(*v);
  if (auto v = Flag(store, kGoalHintsKey)) s.goalHints = *v;
  // Assigned even when empty, because unset is itself a meaning here.
  s.fpsCounter = Flag(store, kFpsCounterKey);
  return s;
}

bool PlayerSettings::Save(SettingsStore& store) const {
  StoreTransaction transaction(store);
  // The && chain stops at the first failed write, and Commit is then not called.
  bool ok = store.SetFloat(kMasterVolumeKey, sound.master) && store.SetFloat(kEffectsVolumeKey, sound.effects) &&
            store.SetInt(kMutedKey, sound.muted ? 1 : 0) && store.SetInt(kFullscreenKey, fullscreen ? 1 : 0) &&
            store.SetInt(kWindowWidthKey, windowWidth) && store.SetInt(kWindowHeightKey, windowHeight) &&
            store.SetFloat(kInterfaceScaleKey, interfaceScale) && store.SetInt(kGoalHintsKey, goalHints ? 1 : 0);
  // An unset choice is not written as 0, which would load as an explicit "off".
  if (ok && fpsCounter) ok = store.SetInt(kFpsCounterKey, *fpsCounter ? 1 : 0);
  return ok && transaction.Commit();
}

}  // namespace engine
