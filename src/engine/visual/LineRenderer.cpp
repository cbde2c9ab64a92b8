/*
 * Stores a line's points and keeps the line in its scene's registry while active. SetPositionCount
 * must make room before SetPosition can fill it.
 */
#include "engine/visual/LineRenderer.h"

#include <string>

#include "engine/events/Registry.h"
#include "engine/log/Log.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  // Growing keeps the existing points and adds new ones at zero; a negative count empties the
  // line.
  points_.resize(count > 0 ? static_cast<std::size_t>(count) : 0u, glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& point) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer: point index " + std::to_string(index) + " is outside the line of " +
               std::to_string(PositionCount()) + " points");
    return;
  }
  points_[static_cast<std::size_t>(index)] = point;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  // Unlike SetPosition, a bad index is answered with zero and not logged.
  if (index < 0 || index >= PositionCount()) return glm::vec3(0.0f);
  return points_[static_cast<std::size_t>(index)];
}

void LineRenderer::OnActivated() { Registry<LineRenderer>::Of(GetScene()).Join(this, addOrder_); }

void LineRenderer::OnDeactivated() { Registry<LineRenderer>::Of(GetScene()).Leave(this, addOrder_); }

}  // namespace engine
