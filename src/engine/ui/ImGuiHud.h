// Draws the screen layer with ImGui: HUD panels, world and screen texts, and the floating stick.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/visual/HudPainter.h"

struct ImFont;

namespace engine {

class PointerJoystick;
class Scene;
class SceneRenderer;
class TextureCache;

class ImGuiHud : public HudPainter {
 public:
  explicit ImGuiHud(TextureCache& textures) : textures_(textures) {}

  /// Starts the layer of one frame; needs ImGui's frame begun. `view` (the frame's 3D view, its
  /// depth still bound) answers Occluded.
  void Begin(const glm::vec2& screen, ImFont* font, const SceneRenderer* view = nullptr);
  /// The world labels (texts with their group's icons and bar) seen by the main camera, laid out
  /// without overlaps and hidden behind geometry; then every screen text at its position in pixels.
  void DrawTextLabels(Scene& scene, const SceneRenderer& renderer);
  /// Every active HudPanel, in order.
  void DrawPanels(Scene& scene);
  void DrawJoystick(const PointerJoystick& stick);
  /// True when a button of the last frame lies under this window point (origin top-left, y down).
  bool TakesPointer(const glm::vec2& windowPoint) const;

  glm::vec2 ScreenSize() const override { return screen_; }
  /// The interface scale the window sets (the display's density times the player's setting).
  float InterfaceScale() const override;
  std::optional<glm::vec2> Pointer() const override;
  bool KeyPressed(char letter) const override;
  bool AreaFree(const glm::vec2& min, const glm::vec2& max) const override;
  bool Occluded(const glm::vec3& world) const override;
  void Rect(const glm::vec2& min, const glm::vec2& max, const Color& color, float rounding) override;
  void Text(const glm::vec2& anchor, const std::string& text, const Color& color, float size,
            TextLabel::Alignment alignment) override;
  glm::vec2 TextSize(const std::string& text, float size) const override;
  void Image(const std::shared_ptr<const Sprite>& sprite, const glm::vec2& min, const glm::vec2& max,
             const Color& tint) override;
  bool Button(const std::string& label, const glm::vec2& min, const glm::vec2& max, const Color& color) override;
  void ProgressBar(const glm::vec2& min, const glm::vec2& max, float fraction, const Color& fill,
                   const Color& back) override;

 private:
  struct Box {
    glm::vec2 min, max;  // window points, y down
  };
  Box ToWindow(const glm::vec2& a, const glm::vec2& b) const;
  void DrawArt(const VectorIcon& art, const glm::vec2& min, const glm::vec2& max, const Color& tint);

  TextureCache& textures_;
  ImFont* font_ = nullptr;
  const SceneRenderer* view_ = nullptr;
  glm::vec2 screen_{0.0f};
  std::vector<Box> buttons_, lastButtons_;
  std::vector<Box> labels_;  // the world labels of this frame, in painter coordinates
  std::string pressed_;
};

}  // namespace engine
