// What a HUD panel can draw on the screen; the display implements it, headless runs never call it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/Sprite.h"
#include "engine/visual/TextLabel.h"

namespace engine {

/// Coordinates are pixels with the origin at the bottom-left corner, as Camera::WorldToScreenPoint
/// gives them, so world points project straight onto panels.
class HudPainter {
 public:
  virtual ~HudPainter() = default;

  /// Size of the screen in pixels.
  virtual glm::vec2 ScreenSize() const = 0;
  /// The one factor every size a panel draws is multiplied by (the player's choice and the
  /// display's density together).
  virtual float InterfaceScale() const { return 1.0f; }
  /// Where the pointer is, in the same coordinates; nothing when it is not over the window.
  virtual std::optional<glm::vec2> Pointer() const { return std::nullopt; }
  /// False when a world label drawn this frame covers part of the rectangle, so marks drawn later
  /// can keep clear of the labels.
  virtual bool AreaFree(const glm::vec2& /*min*/, const glm::vec2& /*max*/) const { return true; }
  /// True in the frame the key of `letter` ('A'..'Z') goes down, unless someone types text.
  virtual bool KeyPressed(char /*letter*/) const { return false; }
  /// True when the drawn 3D view covers this world point (marks over objects behind the planet hide).
  virtual bool Occluded(const glm::vec3& /*world*/) const { return false; }
  /// A filled rectangle between two corners, corners rounded by `rounding` pixels.
  virtual void Rect(const glm::vec2& min, const glm::vec2& max, const Color& color, float rounding = 0.0f) = 0;
  /// One line of text; `anchor` is its left, centre or right end (by `alignment`) at mid-height.
  virtual void Text(const glm::vec2& anchor, const std::string& text, const Color& color, float size,
                    TextLabel::Alignment alignment = TextLabel::Alignment::Left) = 0;
  /// Width and height in pixels of one line of text at `size`.
  virtual glm::vec2 TextSize(const std::string& text, float size) const = 0;
  /// A sprite stretched over the rectangle (a procedural icon when it has no pixels).
  virtual void Image(const std::shared_ptr<const Sprite>& sprite, const glm::vec2& min, const glm::vec2& max,
                     const Color& tint = Color::White()) = 0;
  /// A button with a centred label; true in the frame the pointer releases over it after pressing it.
  /// A press on a button never moves the joystick.
  virtual bool Button(const std::string& label, const glm::vec2& min, const glm::vec2& max, const Color& color) = 0;
  /// A bar filled from the left by `fraction` (clamped to 0..1).
  virtual void ProgressBar(const glm::vec2& min, const glm::vec2& max, float fraction, const Color& fill,
                           const Color& back = Color(0.0f, 0.0f, 0.0f, 0.5f)) = 0;
};

}  // namespace engine
