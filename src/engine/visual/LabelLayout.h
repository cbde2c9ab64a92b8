// Places labels on the screen so that no two overlap: nearer ones keep their place over their
// anchor, the others stack above or beside them, and one with no room left is not shown.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct LabelRequest {
  glm::vec2 anchor{0.0f};  // pixels, origin bottom-left: the label wants its middle here
  glm::vec2 size{0.0f};    // pixels
  float depth = 0.0f;      // distance from the camera: nearer labels are placed first
};

/// The bottom-left corner of each request's box, or nothing when it found no free place inside
/// `screen`. The boxes returned never overlap and keep `gap` pixels between them.
/// `taken` holds boxes (min, max) already on the screen, such as open menus, that no label may cover.
std::vector<std::optional<glm::vec2>> PlaceLabels(const std::vector<LabelRequest>& requests, const glm::vec2& screen,
                                                  float gap = 2.0f,
                                                  const std::vector<std::pair<glm::vec2, glm::vec2>>& taken = {});

}  // namespace engine
