/*
 * Eases the rig: at laziness 10 a gap of 5 shrinks to 4.5 per call, and between 0 and 1 the gap
 * closes whole without overshooting.
 */
#include "player/LazyCamera.h"

#include <algorithm>

void LazyCamera::OnStart() { initPosition = GetTransform().Position(); }

void LazyCamera::AddShift(const glm::vec3& shift) {
  const float k = std::clamp(1.0f / laziness, 0.0f, 1.0f);
  const glm::vec3 position = GetTransform().Position();
  GetTransform().SetPosition(position + (initPosition + shift - position) * k);
}
