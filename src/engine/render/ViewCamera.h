// The placement and lens a frame is drawn with: the scene's main camera, or a view that frames
// everything when the scene has none.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Mesh.h"

namespace engine {

class Camera;

struct ViewCamera {
  glm::vec3 position{0.0f, 0.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its local +z
  float fieldOfView = 60.0f;                   // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;
  glm::vec2 viewport{1280.0f, 720.0f};

  /// The camera's pose and lens.
  static ViewCamera From(const Camera& camera);
  /// A view from -z that shows the whole box.
  static ViewCamera Framing(const Bounds& bounds, const glm::vec2& viewport);

  /// World to camera space (left-handed, +z ahead).
  glm::mat4 ViewMatrix() const;
  /// Camera space to clip space, depth -1..1.
  glm::mat4 ProjectionMatrix() const;
  /// Pixel position (origin bottom-left) and depth, as Camera::WorldToScreenPoint.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 Right() const { return rotation * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return rotation * glm::vec3(0, 1, 0); }
  glm::vec3 Forward() const { return rotation * glm::vec3(0, 0, 1); }
};

}  // namespace engine
