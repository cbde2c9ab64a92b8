// Places labels on the screen so that no two overlap (greedy, nearest first).
#include "engine/visual/LabelLayout.h"

#include <algorithm>
#include <numeric>

#include <glm/common.hpp>

namespace engine {
namespace {

struct Box {
  glm::vec2 min, max;
};

bool Overlap(const Box& a, const Box& b, float gap) {
  return a.min.x < b.max.x + gap && b.min.x < a.max.x + gap && a.min.y < b.max.y + gap && b.min.y < a.max.y + gap;
}

}  // namespace

std::vector<std::optional<glm::vec2>> PlaceLabels(const std::vector<LabelRequest>& requests, const glm::vec2& screen,
                                                  float gap, const std::vector<std::pair<glm::vec2, glm::vec2>>& taken) {
  std::vector<std::optional<glm::vec2>> out(requests.size());
  std::vector<std::size_t> order(requests.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return requests[a].depth < requests[b].depth; });
  std::vector<Box> placed;
  placed.reserve(requests.size() + taken.size());
  for (const auto& [min, max] : taken) placed.push_back({min, max});
  for (std::size_t index : order) {
    const LabelRequest& r = requests[index];
    const glm::vec2 size = glm::max(r.size, glm::vec2(0.0f));
    if (size.x > screen.x || size.y > screen.y) continue;
    const glm::vec2 preferred = r.anchor - size * 0.5f;
    // Where to try, in order: over the anchor, then stacked upwards, then below, then to the sides
    // of each of those rows; a label never strays more than a few rows from its anchor.
    constexpr int kRows = 6;
    const float stepY = size.y + gap, stepX = size.x * 0.5f + gap;
    std::vector<glm::vec2> tries;
    for (int row : {0, 1, 2, 3, -1, 4, -2, 5, -3, kRows}) {
      for (int side : {0, 1, -1, 2, -2}) tries.push_back(preferred + glm::vec2(stepX * side, stepY * row));
    }
    for (glm::vec2 at : tries) {
      if (at.x < 0.0f || at.y < 0.0f || at.x + size.x > screen.x || at.y + size.y > screen.y) continue;
      const Box box{at, at + size};
      if (std::any_of(placed.begin(), placed.end(), [&](const Box& p) { return Overlap(box, p, gap); })) continue;
      placed.push_back(box);
      out[index] = at;
      break;
    }
  }
  return out;
}

}  // namespace engine
