/*
 * Walks by moving the character's own transform once per physics step. The stick gives a heading
 * on the world's horizontal plane, GetMoveUp adds a lift if a slightly higher tile lies ahead, and
 * the result is then turned so that up points away from the planet's centre. Tile rays and height
 * probes share the mask set in OnCreate.
 */
#include "player/PlayerMovement.h"

#include <limits>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "planet/Tile.h"
#include "player/JoystickInput.h"
#include "player/TileProbe.h"

namespace {
// The smallest positive float, so comparing against it amounts to asking for more than zero.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
}  // namespace

void PlayerMovement::OnCreate() { maskTiles = tileprobe::TilesMask(); }

void PlayerMovement::OnStart() {
  if (!joystick) joystick = JoystickInput::FindInScene(engine::Joystick::Kind::Fixed);
}

void PlayerMovement::OnPhysicsStep() {
  engine::Transform& t = GetTransform();
  glm::vec3 d = joystick ? glm::vec3(joystick->Horizontal(), 0.0f, joystick->Vertical()) : glm::vec3(0.0f);
  const glm::vec3 n = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f);
  const glm::vec3 up0 = t.Up();
  const float scale0 = t.LocalScale().y;
  if (glm::dot(n, n) > kEpsilon) {
    const glm::quat r = engine::math::LookRotation(n, glm::vec3(0.0f, 1.0f, 0.0f));
    // The heading is written only when the stick's direction changes; a steady stick keeps the
    // rotation that the surface alignment below produced.
    if (!engine::math::SameRotation(r, lastLookRotation)) {
      t.SetRotation(r);
      lastLookRotation = r;
    }
    const glm::vec3 m = GetMoveUp(stepSizeHeight);
    t.SetPosition(t.Position() + m + t.Forward() * speed);
  } else {
    lastLookRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  const glm::vec3 centre = planet ? planet->GetTransform().Position() : glm::vec3(0.0f);
  const glm::vec3 radial = t.Position() - centre;
  // Done after the move, since the new position has a new up. At the very centre there is no
  // direction to normalize.
  if (glm::length(radial) > 0.0f)
    t.SetRotation(glm::normalize(engine::math::FromToRotation(t.Up(), glm::normalize(radial)) * t.Rotation()));
  if (pointRay) pointRay->GetTransform().SetPosition(t.Position() - up0 * scale0 + t.Forward() * stepMaxDistance);
}

glm::vec3 PlayerMovement::GetMoveUp(float maxSizeHeight) const {
  const engine::Transform& t = GetTransform();
  const glm::vec3 u = t.Up() * t.LocalScale().y;
  std::string hitName;
  // The ray starts 0.02 above the feet, taken as one scaled up-length below the position, so it
  // does not run along the ground itself.
  Tile* ahead = tileprobe::Cast(t.Position() - u + t.Up() * 0.02f, t.Forward(), stepMaxDistance, maskTiles, &hitName);
  if (!ahead) return glm::vec3(0.0f);
  const float h = ahead->ExtrudedHeight - GetCurrentHeightTile();
  engine::Log::Info("HitObject: " + hitName + "; ExtrudedHeight: " + tileprobe::FormatFloat(ahead->ExtrudedHeight) +
                    "; Delta " + tileprobe::FormatFloat(h));
  glm::vec3 m(0.0f);
  // With scale 1, default speed and a tile 0.1 higher, the result is 1.1 along up and about 0.143
  // forward. Equal, lower or too high tiles leave it at zero, and the caller still walks forward.
  if (h > kEpsilon && h <= maxSizeHeight) m = u + u * h + t.Forward() * speed * 10.0f;
  engine::Log::Info("upMove: " + tileprobe::FormatVector(m));
  return m;
}

float PlayerMovement::GetCurrentHeightTile() const {
  const engine::Transform& t = GetTransform();
  return tileprobe::HeightBelow(t.Position(), t.Up(), 1.0f, maskTiles);
}
