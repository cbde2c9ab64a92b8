// The shared haptics component: the first one created serves every caller through Instance().
#include "core/Haptics.h"

namespace {
engine::Ref<Haptics> g_instance;
}  // namespace

Haptics* Haptics::Instance() { return g_instance.Get(); }

void Haptics::Init(float intensity, float sharpness, float duration, engine::HapticPreset preset) {
  auto& device = engine::HapticsService::Current();
  device.SetFallbackPreset(preset);
  device.PlayConstant(intensity, sharpness, duration);
}

void Haptics::OnCreate() {
  if (!g_instance) g_instance = this;
}

void Haptics::OnDestroyed() {
  if (g_instance.Get() == this) g_instance.Reset();
}
