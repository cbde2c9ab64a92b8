// What a level says about how its world answers the player: the haptic and the effect of a hit on
// a source or an enemy, how a craft machine moves while it works, and the view an NPC or a machine
// takes while the character stands at it.
#pragma once

#include <string>

#include "app/LevelContext.h"
#include "crafting/StationMotion.h"
#include "engine/scene/Template.h"
#include "engine/visual/Color.h"

class Enemy;
class ResourceController;

namespace levelfeel {

struct Haptic {
  float amplitude = 0.4f;
  float freq = 0.6f;
  float duration = 0.05f;
};
/// The optional member "haptic" of a source.
Haptic ReadHaptic(const LevelNode& entry);

struct HitLook {
  int particles = 8;
  engine::Color color;
  bool flash = true;
  float shake = 1.3f;     // sources only: degrees
  float offsetY = 0.5f;   // sources only: height of the burst above the source's foot
};
/// The optional member "hitEffect" of a source (`source`) or an enemy, over `defaults`.
HitLook ReadHitEffect(const LevelNode& entry, HitLook defaults, bool source);
/// The burst a source throws where it is hit: plays as it appears and then removes itself.
engine::Template SourceHitEffect(const HitLook& look);
/// The source's own part of the look: its shake and its flash (call while building the source).
void ApplySourceHit(ResourceController& source, const HitLook& look);
/// The enemy's burst and the flash of its model.
void ApplyEnemyHit(Enemy& enemy, engine::SceneObject& model, const HitLook& look);

struct Motion {
  bool on = true;
  StationMotionKind kind = StationMotionKind::Press;
  int strokes = 2;
};
/// The optional member "animation" of a craft machine.
Motion ReadMotion(const LevelNode& entry, StationMotionKind fallback);

struct ZoneCamera {
  bool on = true;
  float distance = 7.0f;
  float pitch = 40.0f;
  float blendTime = 0.8f;
};
/// The optional member "camera" of an NPC or a craft machine: true, false or its settings.
ZoneCamera ReadZoneCamera(const LevelNode& entry, bool fallback);
/// Gives `object` a virtual camera that the character switches to in its zone.
void AddZoneCamera(engine::SceneObject& object, const ZoneCamera& camera);

}  // namespace levelfeel
