// The labels standing in the world (texts, with the icons and bar of their group), measured on the
// screen, laid out without overlaps and drawn; the display draws them, tests can lay them out
// headless with any painter that measures text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/HudPainter.h"
#include "engine/visual/Sprite.h"

namespace engine {

class Camera;
class Scene;

struct WorldLabel {
  struct Part {
    std::shared_ptr<const Sprite> icon;  // an icon, or else a text
    std::string text;
    Color color;
  };
  glm::vec2 anchor{0.0f};  // pixels (origin bottom-left) of the label's point
  float depth = 0.0f;
  float textSize = 0.0f;   // pixels
  float alpha = 1.0f;      // far labels fade
  std::vector<Part> row;   // icons, then texts, left to right
  bool hasBar = false;     // a bar under the row, with `barText` beside it
  float barFill = 0.0f;
  std::string barText;
  Color barTextColor;
  glm::vec2 size{0.0f};    // the whole box
  std::optional<glm::vec2> at;  // its bottom-left corner once laid out; nothing when it found no room
};

class WorldLabels {
 public:
  /// Every label in sight of `camera`: world texts standing alone, and each active LabelGroup with
  /// its texts, icons and bar. Labels whose point the painter reports covered are left out.
  static std::vector<WorldLabel> Collect(Scene& scene, const Camera& camera, const HudPainter& painter);
  /// Places every label clear of the `taken` boxes (see PlaceLabels).
  static void LayOut(std::vector<WorldLabel>& labels, const glm::vec2& screen,
                     const std::vector<std::pair<glm::vec2, glm::vec2>>& taken = {});
  /// Draws the placed labels: a dim plate, the row, the bar; `barFill` colours the bar.
  static void Draw(HudPainter& painter, const std::vector<WorldLabel>& labels, const Color& barFill);
};

}  // namespace engine
