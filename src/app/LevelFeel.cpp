// What a level says about how its world answers the player: hit haptics and effects, the motion of
// working machines and the views NPCs and machines take.
#include "app/LevelFeel.h"

#include <memory>

#include "combat/Enemy.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Flash.h"
#include "engine/visual/ParticleEffect.h"
#include "inventory/ResourceController.h"
#include "player/VirtualCameraController.h"
#include "player/ZoneView.h"

namespace levelfeel {
namespace {

// A hit's bits: thrown out about a unit and gone in under half a second.
engine::ParticleBurst Burst(const HitLook& look) {
  // Only the count and the colour come from the level; speed, size, lifetime and spread are the
  // same for sources and enemies.
  engine::ParticleBurst burst;
  burst.count = look.particles;
  burst.color = look.color;
  burst.speed = 4.0f;
  burst.size = 0.3f;
  burst.lifetime = 0.55f;
  burst.spread = 0.9f;
  return burst;
}

// Where a zone's view aims: about the middle of an NPC or a machine, not its feet.
constexpr float kLookAtHeight = 0.8f;

// An enemy's flash reads as pain, a source's as a knock.
constexpr engine::Color kEnemyFlash{1.0f, 0.35f, 0.3f, 1.0f};

}  // namespace

// Each member left out keeps its default: {"amplitude": 1} gives amplitude 1, freq 0.6 and
// duration 0.05.
Haptic ReadHaptic(const LevelNode& entry) {
  Haptic h;
  if (auto node = entry.Optional("haptic")) {
    node->Expect({"amplitude", "freq", "duration"});
    h.amplitude = node->Number("amplitude", h.amplitude, 0.0f, 1.0f);
    h.freq = node->Number("freq", h.freq, 0.0f, 1.0f);
    h.duration = node->Number("duration", h.duration, 0.0f, 1.0f);
  }
  return h;
}

// Starts from the caller's defaults and overwrites only what the entry names, so enemies keep
// their own spark colour when just "particles" is given.
HitLook ReadHitEffect(const LevelNode& entry, HitLook defaults, bool source) {
  HitLook look = defaults;
  auto node = entry.Optional("hitEffect");
  if (!node) return look;
  // "shake" and "offsetY" are listed for sources alone, matching the reads further down.
  if (source)
    node->Expect({"particles", "color", "flash", "shake", "offsetY"});
  else
    node->Expect({"particles", "color", "flash"});
  look.particles = node->Int("particles", look.particles, 0, 64);
  if (auto color = node->Optional("color")) look.color = LevelContext::ColorOf(*color);
  look.flash = node->Bool("flash", look.flash);
  if (source) {
    look.shake = node->Number("shake", look.shake, 0.0f, 45.0f);
    look.offsetY = node->Number("offsetY", look.offsetY, 0.0f, 10.0f);
  }
  return look;
}

engine::Template SourceHitEffect(const HitLook& look) {
  // The burst is computed now and captured by value, since the template may run long after `look`
  // is gone.
  const engine::ParticleBurst burst = Burst(look);
  return engine::Template("Hit effect", [burst](engine::SceneObject& root) {
    auto* effect = root.AddComponent<engine::ParticleEffect>();
    effect->burst = burst;
    effect->playOnStart = true;
    // With a lifetime of 0.55 the object goes after 0.65, so the last particles are not cut off.
    effect->removeAfter = burst.lifetime + 0.1f;
  });
}

void ApplySourceHit(ResourceController& source, const HitLook& look) {
  source.hitShake = look.shake;
  source.hitEffectOffsetY = look.offsetY;
  // With 0 particles no effect template is set, while shake and flash still apply.
  if (look.particles > 0) source.hitEffect = SourceHitEffect(look);
  if (look.flash) source.flash = source.Object().AddComponent<engine::Flash>();
}

void ApplyEnemyHit(Enemy& enemy, engine::SceneObject& model, const HitLook& look) {
  // The enemy already owns its effect, so only the burst is replaced. This happens for 0 particles
  // too; skipping it would leave the earlier burst in place.
  if (engine::ParticleEffect* effect = enemy.hitEffect.Get()) effect->burst = Burst(look);
  if (look.flash) {
    // The flash goes on the model and the enemy keeps a pointer to it.
    auto* flash = model.AddComponent<engine::Flash>();
    flash->color = kEnemyFlash;
    enemy.hitFlash = flash;
  }
}

Motion ReadMotion(const LevelNode& entry, StationMotionKind fallback) {
  Motion m;
  m.kind = fallback;
  auto node = entry.Optional("animation");
  if (!node) return m;
  node->Expect({"motion", "strokes"});
  if (auto motion = node->Optional("motion")) {
    const int choice = motion->Choice({"press", "saw", "hammer", "none"});
    m.on = choice != 3;
    // The cast relies on the words above standing in the order of StationMotionKind: "saw" is
    // choice 1 and becomes the kind with value 1. "none" is 3, which only switches the motion off
    // and leaves the fallback kind.
    if (m.on) m.kind = static_cast<StationMotionKind>(choice);
  }
  m.strokes = node->Int("strokes", m.strokes, 1, 20);
  return m;
}

// With no "camera" member the fallback decides; a boolean switches the view on or off with default
// settings. An object always switches it on, even over a false fallback: {"distance": 9} on a
// resource machine gives distance 9, pitch 40 and blend time 0.8.
ZoneCamera ReadZoneCamera(const LevelNode& entry, bool fallback) {
  ZoneCamera c;
  c.on = fallback;
  auto node = entry.Optional("camera");
  if (!node) return c;
  if (node->Json().is_boolean()) {
    c.on = node->Bool();
    return c;
  }
  if (!node->Json().is_object()) node->Fail("expected true, false or an object, found " + node->Json().dump());
  node->Expect({"distance", "pitch", "blendTime"});
  c.on = true;
  c.distance = node->Number("distance", c.distance, 2.0f, 30.0f);
  c.pitch = node->Number("pitch", c.pitch, 10.0f, 85.0f);
  c.blendTime = node->Number("blendTime", c.blendTime, 0.0f, 5.0f);
  return c;
}

void AddZoneCamera(engine::SceneObject& object, const ZoneCamera& settings) {
  if (!settings.on) return;
  auto* controller = object.AddComponent<VirtualCameraController>();
  // Settings are captured by value because the template outlives this call.
  controller->camera = std::make_shared<engine::Template>(object.Name() + " camera", [settings](engine::SceneObject& root) {
    auto* camera = root.AddComponent<engine::VirtualCamera>();
    camera->blendTime = settings.blendTime;
    camera->lookAtHeight = kLookAtHeight;
    auto* view = root.AddComponent<ZoneView>();
    view->distance = settings.distance;
    view->pitch = settings.pitch;
  });
}

}  // namespace levelfeel
