// The player's own settings (sound, window, interface, HUD aids), kept in the settings store
// under "Settings." keys beside the game's save.
#pragma once

#include <optional>

#include "engine/services/SoundService.h"

namespace engine {

class SettingsStore;

struct PlayerSettings {
  static constexpr const char* kMasterVolumeKey = "Settings.masterVolume";    // float 0..1
  static constexpr const char* kEffectsVolumeKey = "Settings.effectsVolume";  // float 0..1
  static constexpr const char* kMutedKey = "Settings.muted";                  // int 0 or 1
  static constexpr const char* kFullscreenKey = "Settings.fullscreen";        // int 0 or 1
  static constexpr const char* kWindowWidthKey = "Settings.windowWidth";      // int, points
  static constexpr const char* kWindowHeightKey = "Settings.windowHeight";    // int, points
  static constexpr const char* kInterfaceScaleKey = "Settings.interfaceScale";  // float 0.5..2
  static constexpr const char* kGoalHintsKey = "Settings.goalHints";          // int 0 or 1
  static constexpr const char* kFpsCounterKey = "Settings.fpsCounter";        // int 0 or 1

  static constexpr int kSmallestWindow = 320;
  static constexpr int kLargestWindow = 16384;
  static constexpr float kSmallestScale = 0.5f;
  static constexpr float kLargestScale = 2.0f;

  SoundVolumes sound;
  bool fullscreen = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  float interfaceScale = 1.0f;
  bool goalHints = true;
  /// Unset: the level decides whether the frame rate shows.
  std::optional<bool> fpsCounter;

  /// Reads every key that is present; a value that is no number, or out of range, logs one warning
  /// naming the key and keeps the default. Values written by `prefs set` (any kind) read too.
  static PlayerSettings Load(SettingsStore& store);
  /// Writes every setting in one transaction; false (logged by the store) when that failed.
  bool Save(SettingsStore& store) const;

  bool operator==(const PlayerSettings&) const = default;
};

inline bool operator==(const SoundVolumes& a, const SoundVolumes& b) {
  return a.master == b.master && a.effects == b.effects && a.muted == b.muted;
}

}  // namespace engine
