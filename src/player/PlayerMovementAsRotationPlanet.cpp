/*
 * Walks by turning the planet beneath a character that stays on the vertical line through x = 0
 * and z = 0. Each physics step turns the character to the stick's heading, asks GetMoveUp whether
 * the way is open, and if so changes only the character's height and rotates the planet the
 * opposite way. Animator and camera follow the stick, even when a tile blocks the step.
 */
#include "player/PlayerMovementAsRotationPlanet.h"

#include <limits>

#include <glm/geometric.hpp>

#include "core/Constants.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "planet/Tile.h"
#include "player/JoystickInput.h"
#include "player/TileProbe.h"

namespace {
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
}  // namespace

void PlayerMovementAsRotationPlanet::OnCreate() { maskTiles = tileprobe::TilesMask(); }

void PlayerMovementAsRotationPlanet::OnStart() {
  if (!joystick) joystick = JoystickInput::FindInScene(engine::Joystick::Kind::Fixed);
}

void PlayerMovementAsRotationPlanet::OnPhysicsStep() {
  engine::Transform& t = GetTransform();
  glm::vec3 d = joystick ? glm::vec3(joystick->Horizontal(), 0.0f, joystick->Vertical()) : glm::vec3(0.0f);
  const glm::vec3 n = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f);
  if (glm::dot(n, n) > kEpsilon) {
    const glm::quat r = engine::math::LookRotation(n, glm::vec3(0.0f, 1.0f, 0.0f));
    // Skips the write while the stick holds its direction. Releasing the stick resets the
    // remembered heading.
    if (!engine::math::SameRotation(r, lastLookRotation)) {
      t.SetRotation(r);
      lastLookRotation = r;
    }
    glm::vec3 m(0.0f);
    if (GetMoveUp(stepSizeHeight, m)) {
      // Only the height is carried over; forcing x and z to zero removes any sideways drift.
      t.SetPosition({0.0f, t.Position().y + m.y, 0.0f});
      if (engine::SceneObject* p = planet.Get()) {
        engine::Transform& pt = p->GetTransform();
        // The character's left axis, expressed in the planet's own space, so the surface passes
        // backwards under its feet whatever way the planet is already turned.
        const glm::vec3 axis = pt.InverseTransformDirection(-t.Right());
        // A step upward turns the planet by half the probe distance instead of the usual speed,
        // taking the character onto the tile it was lifted for.
        const float angle = m.y > 0.0f ? stepMaxDistance * 0.5f : speed;
        pt.Rotate(axis * angle);
      }
    }
    if (animator) animator->SetFloat(Constants::Animation::FORWARD, 1.0f);
    if (lazyCamera) lazyCamera->AddShift(n * 0.5f);
  } else {
    lastLookRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (animator) animator->SetFloat(Constants::Animation::FORWARD, -1.0f);
    if (lazyCamera) lazyCamera->AddShift(glm::vec3(0.0f));
  }
  if (pointRay) pointRay->GetTransform().SetPosition(t.Position() + t.Up() * 0.02f + t.Forward() * stepMaxDistance);
}

// The return value says whether the planet may turn, and moveUp how far to rise. No tile ahead
// gives true with zero lift; a tile that is hit but is too high, level or lower gives false.
bool PlayerMovementAsRotationPlanet::GetMoveUp(float maxSizeHeight, glm::vec3& moveUp) const {
  moveUp = glm::vec3(0.0f);
  const engine::Transform& t = GetTransform();
  Tile* ahead = tileprobe::Cast(t.Position() + t.Up() * 0.02f, t.Forward(), stepMaxDistance, maskTiles);
  if (!ahead) return true;
  const float h = ahead->ExtrudedHeight - GetCurrentHeightTile();
  if (h > kEpsilon && h <= maxSizeHeight) {
    // The extra 0.01 keeps the character just above the new face: a tile 0.1 higher gives a lift
    // of 0.11.
    moveUp = t.Up() * (h + 0.01f);
    return true;
  }
  engine::Log::Info("upMove: " + tileprobe::FormatVector(moveUp));
  return false;
}

float PlayerMovementAsRotationPlanet::GetCurrentHeightTile() const {
  const engine::Transform& t = GetTransform();
  return tileprobe::HeightBelow(t.Position(), t.Up(), 1.0f, maskTiles);
}
