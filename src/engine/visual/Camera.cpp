/*
 * Projects world points to pixels and decides after each frame where the real camera stands.
 * Virtual cameras list themselves in the scene's VirtualCameras while active and draw stamps from
 * one shared counter. CameraBrain scans that list, asks the winner for its pose through Desired
 * and writes it, blended after a switch, to its own transform.
 */
#include "engine/visual/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
Ref<Camera> g_main;
unsigned long g_stamp = 0;
}  // namespace

Camera* Camera::Main() { return g_main.Get(); }

void Camera::OnCreate() {
  // A later camera never displaces the one held here; once that one is destroyed the slot stays
  // empty until another camera is created.
  if (!g_main) g_main = this;
}

void Camera::OnDestroyed() {
  if (g_main.Get() == this) g_main.Reset();
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Transform& t = GetTransform();
  glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());  // +z is in front
  const float depth = local.z;
  // Stops points on or behind the camera plane before the divide; callers can tell them by the
  // depth in z.
  if (depth <= 1e-6f) return {-1.0f, -1.0f, depth};
  const float f = 1.0f / std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = viewport.x / viewport.y;
  const float nx = (local.x * f / aspect) / depth;
  const float ny = (local.y * f) / depth;
  // Maps -1..1 to pixels: with a 1280x720 viewport, a point straight ahead lands at (640, 360).
  return {(nx * 0.5f + 0.5f) * viewport.x, (ny * 0.5f + 0.5f) * viewport.y, depth};
}

void Camera::MarkDrawn() { drawnFrame_ = Time::FrameCount(); }

bool Camera::RecentlyDrawn() const { return Time::FrameCount() - drawnFrame_ <= 1; }

void VirtualCamera::SetPriority(int priority) {
  if (priority_ == priority) return;
  priority_ = priority;
  stamp_ = ++g_stamp;
}

void VirtualCamera::OnActivated() {
  stamp_ = ++g_stamp;
  GetScene().Local<VirtualCameras>().active.push_back(this);
}

void VirtualCamera::OnDeactivated() { std::erase(GetScene().Local<VirtualCameras>().active, this); }

void VirtualCamera::Desired(glm::vec3& position, glm::quat& rotation) const {
  position = GetTransform().Position();
  rotation = GetTransform().Rotation();
  glm::vec3 up(0, 1, 0);
  if (SceneObject* target = follow.Get()) {
    const Transform& ft = target->GetTransform();
    position = ft.Position() + ft.Rotation() * followOffset;
    up = ft.Up();
  }
  if (SceneObject* target = lookAt.Get()) {
    const Transform& tt = target->GetTransform();
    glm::vec3 dir = tt.Position() + tt.Up() * lookAtHeight - position;
    // With the camera practically on its target there is no direction to look in, so the rotation
    // set above stays.
    if (glm::dot(dir, dir) > 1e-8f) rotation = math::LookRotation(dir, target->GetTransform().Up());
  } else if (follow) {
    // With nothing to look at, it faces back along the offset: (0, 8, -8) gives the direction (0,
    // -8, 8) in the target's frame.
    rotation = math::LookRotation(-(follow->GetTransform().Rotation() * followOffset), up);
  }
}

void CameraBrain::OnAfterFrame() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : GetScene().Local<VirtualCameras>().active) {
    if (v->Object().IsDestroying()) continue;
    if (!best || v->Priority() > best->Priority() ||
        (v->Priority() == best->Priority() && v->Stamp() > best->Stamp()))
      best = v;
  }
  if (!best) return;
  Transform& t = GetTransform();
  if (best != live_.Get()) {
    const bool first = !live_;
    live_ = best;
    // Starting from the present pose, not the previous camera's, keeps a switch in mid-blend from
    // jumping.
    blendFromPosition_ = t.Position();
    blendFromRotation_ = t.Rotation();
    blendElapsed_ = 0.0f;
    // The first live camera has nothing to blend from, so it takes effect at once.
    blendDuration_ = first ? 0.0f : best->blendTime;
  }
  glm::vec3 position;
  glm::quat rotation;
  best->Desired(position, rotation);
  blendElapsed_ += Time::DeltaTime();
  if (blendDuration_ > 0.0f && blendElapsed_ < blendDuration_) {
    float k = blendElapsed_ / blendDuration_;
    k = k * k * (3.0f - 2.0f * k);  // ease in and out
    position = math::LerpUnclamped(blendFromPosition_, position, k);
    rotation = math::Slerp(blendFromRotation_, rotation, k);
  }
  t.SetPositionAndRotation(position, rotation);
}

}  // namespace engine
