#include "player/ZoneView.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/scene/SceneObject.h"
#include "player/CameraOrbit.h"

void ZoneView::OnStart() { camera_ = GetComponent<engine::VirtualCamera>(); }

void ZoneView::OnFrame() {
  engine::VirtualCamera* camera = camera_.Get();
  if (!camera) return;
  float yaw = 0.0f;
  if (engine::SceneObject* follow = camera->follow.Get())
    if (const auto* orbit = follow->GetComponent<CameraOrbit>()) yaw = orbit->yaw;
  const float y = glm::radians(yaw), p = glm::radians(pitch);
  camera->followOffset = distance * glm::vec3(std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
}
