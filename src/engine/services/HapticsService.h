// Device haptics: constant patterns with a fallback preset for devices without fine control.
#pragma once

namespace engine {

enum class HapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

class HapticsService {
 public:
  virtual ~HapticsService() = default;
  virtual void SetFallbackPreset(HapticPreset preset) = 0;
  /// Plays a constant pattern: intensity and sharpness 0..1, duration in seconds.
  virtual void PlayConstant(float intensity, float sharpness, float duration) = 0;

  /// The service in use; a silent stand-in until the display side installs a device.
  static HapticsService& Current();
  static void SetCurrent(HapticsService* service);
};

/// No device: remembers the last request (tests read it) and says once that haptics are off.
class NoHaptics : public HapticsService {
 public:
  void SetFallbackPreset(HapticPreset preset) override { lastPreset = preset; }
  void PlayConstant(float intensity, float sharpness, float duration) override;

  HapticPreset lastPreset = HapticPreset::Success;
  float lastIntensity = 0.0f, lastSharpness = 0.0f, lastDuration = 0.0f;
  int played = 0;
};

}  // namespace engine
