// A text on its object, in the world or on the screen (the headless model the display draws).
#pragma once

#include <string>
#include <utility>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"

namespace engine {

class TextLabel : public Component, public Colored {
 public:
  enum class Alignment { Left, Center, Right };
  /// World texts stand at their object's position; screen texts use it as pixel coordinates.
  enum class Space { World, Screen };

  TextLabel() = default;
  explicit TextLabel(std::string text, Space space = Space::World) : text_(std::move(text)), space_(space) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  Color GetColor() const override { return color_; }
  void SetColor(const Color& color) override { color_ = color; }
  /// Shorthand for the alpha channel alone, in 0..1.
  float Alpha() const { return color_.a; }
  void SetAlpha(float alpha);

  /// Height of a line in points; a world text is further scaled by its object's transform.
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment) { alignment_ = alignment; }
  Space GetSpace() const { return space_; }
  void SetSpace(Space space) { space_ = space; }
  bool IsWorldSpace() const { return space_ == Space::World; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  std::string text_;
  Color color_ = Color::White();
  float fontSize_ = 24.0f;
  Alignment alignment_ = Alignment::Center;
  Space space_ = Space::World;
};

}  // namespace engine
