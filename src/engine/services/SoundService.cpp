/*
 * Names the effects and keeps the process-wide sound service. Current falls back to a silent
 * NoSound built on first use, so callers need no check for an installed output.
 */
#include "engine/services/SoundService.h"

namespace engine {
namespace {
// Not owned: an installed service must stay alive until it is replaced.
SoundService* g_current = nullptr;
}  // namespace

const char* SoundEffectName(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::Chop: return "chop";
    case SoundEffect::Mine: return "mine";
    case SoundEffect::PickUp: return "pick-up";
    case SoundEffect::PayIn: return "pay-in";
    case SoundEffect::TileOpen: return "tile opening";
    case SoundEffect::CraftDone: return "craft done";
    case SoundEffect::Hit: return "hit";
    case SoundEffect::Hurt: return "hurt";
    case SoundEffect::Win: return "win";
  }
  return "?";
}

SoundService& SoundService::Current() {
  static NoSound fallback;
  return g_current ? *g_current : fallback;
}

void SoundService::SetCurrent(SoundService* service) { g_current = service; }

}  // namespace engine
