#include "player/ZoneView.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/scene/SceneObject.h"
#include "player/CameraOrbit.h"

namespace {

// Degrees the view stands off the line from the target through the character.
constexpr float kShoulder = 30.0f;

}  // namespace

void ZoneView::OnStart() { camera_ = GetComponent<engine::VirtualCamera>(); }

void ZoneView::OnFrame() {
  engine::VirtualCamera* camera = camera_.Get();
  if (!camera || camera->Priority() <= 0) return;  // another view took over
  engine::SceneObject* follow = camera->follow.Get();
  if (!follow) return;
  auto* orbit = follow->GetComponent<CameraOrbit>();
  float yaw = orbit ? orbit->yaw : 0.0f;
  float shoulder = 0.0f;
  if (const engine::SceneObject* target = camera->lookAt.Get()) {
    // Behind the character as seen from the target, in the character's own frame.
    const engine::Transform& body = follow->GetTransform();
    const glm::vec3 away = body.InverseTransformDirection(body.Position() - target->GetTransform().Position());
    if (away.x * away.x + away.z * away.z > 1e-4f) {
      yaw = glm::degrees(std::atan2(away.x, -away.z));
      // Over a shoulder, so the character stands beside what it looks at rather than in front of it.
      shoulder = kShoulder;
    }
  }
  // The orbit takes the line itself: up on the stick walks toward what is looked at.
  if (orbit) orbit->Orbit(std::remainder(yaw - orbit->yaw, 360.0f), 0.0f);
  const float y = glm::radians(yaw + shoulder), p = glm::radians(pitch);
  camera->followOffset = distance * glm::vec3(std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
}
