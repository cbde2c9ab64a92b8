/*
 * Routes haptic requests to the installed service or, while the pointer is null, to one shared
 * NoHaptics that records them and logs a single notice.
 */
#include "engine/services/HapticsService.h"

#include "engine/log/Log.h"

namespace engine {
namespace {
HapticsService* g_current = nullptr;
}  // namespace

HapticsService& HapticsService::Current() {
  static NoHaptics fallback;
  return g_current ? *g_current : fallback;
}

// Passing null brings the fallback back.
void HapticsService::SetCurrent(HapticsService* service) { g_current = service; }

void NoHaptics::PlayConstant(float intensity, float sharpness, float duration) {
  if (played++ == 0) Log::Info("haptics: no device connected, haptic effects are skipped");
  lastIntensity = intensity;
  lastSharpness = sharpness;
  lastDuration = duration;
}

}  // namespace engine
