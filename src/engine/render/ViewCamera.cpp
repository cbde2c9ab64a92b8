// The placement and lens a frame is drawn with: the scene's main camera, or a view that frames
// everything when the scene has none.
#include "engine/render/ViewCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/visual/Camera.h"

namespace engine {

// Turns a pose and a lens into the matrices and pixel positions a frame needs. The view is either
// a copy of a Camera's values, which does not follow later changes of that camera, or is placed on
// the -z side of a box at a distance worked out from its size.
ViewCamera ViewCamera::From(const Camera& camera) {
  ViewCamera v;
  v.position = camera.GetTransform().Position();
  v.rotation = camera.GetTransform().Rotation();
  v.fieldOfView = camera.fieldOfView;
  v.nearClip = camera.nearClip;
  v.farClip = camera.farClip;
  v.viewport = camera.viewport;
  return v;
}

ViewCamera ViewCamera::Framing(const Bounds& bounds, const glm::vec2& viewport) {
  ViewCamera v;
  v.viewport = viewport;
  // The floor of 0.5 keeps an empty box from putting the camera right at its centre.
  const float radius = std::max(0.5f, glm::length(bounds.extents));
  const float halfFov = glm::radians(v.fieldOfView) * 0.5f;
  const float aspect = viewport.y > 0 ? viewport.x / viewport.y : 1.0f;
  // The narrower direction decides: at 1280x720 this is tan(30°) = 0.577 from the height, at
  // 720x1280 it is 0.577 * 0.5625 = 0.325 from the width.
  const float fit = std::min(std::tan(halfFov), std::tan(halfFov) * aspect);
  const float distance = radius / fit * 1.15f;
  v.position = bounds.center - glm::vec3(0.0f, 0.0f, distance);
  v.nearClip = std::max(0.01f, (distance - radius) * 0.5f);
  v.farClip = distance + radius * 2.0f;
  return v;
}

glm::mat4 ViewCamera::ViewMatrix() const {
  return glm::mat4_cast(glm::inverse(rotation)) * glm::translate(glm::mat4(1.0f), -position);
}

glm::mat4 ViewCamera::ProjectionMatrix() const {
  const float aspect = viewport.y > 0 ? viewport.x / viewport.y : 1.0f;
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 ViewCamera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 local = glm::inverse(rotation) * (world - position);
  const float depth = local.z;
  // At or behind the camera plane the division below would blow up or mirror the point, so callers
  // must check the depth before using x and y.
  if (depth <= 1e-6f) return {-1.0f, -1.0f, depth};
  const float f = 1.0f / std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = viewport.x / viewport.y;
  const float nx = (local.x * f / aspect) / depth;
  const float ny = (local.y * f) / depth;
  return {(nx * 0.5f + 0.5f) * viewport.x, (ny * 0.5f + 0.5f) * viewport.y, depth};
}

}  // namespace engine
