// The shared haptics component: the first one created serves every caller through Instance().
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/services/HapticsService.h"

class Haptics : public engine::Component {
 public:
  /// The registered instance, or nullptr when none exists.
  static Haptics* Instance();
  /// Sets the device's fallback preset, then plays a constant haptic (intensity and sharpness
  /// 0..1, duration in seconds).
  void Init(float intensity, float sharpness, float duration, engine::HapticPreset preset);

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
};
