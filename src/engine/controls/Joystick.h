// An on-screen joystick model: two axes in -1..1, fed by the input layer or by code.
#pragma once

#include <glm/vec2.hpp>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"

namespace engine {

class Joystick : public Component {
 public:
  enum class Kind { Floating, Fixed };
  Kind kind = Kind::Floating;
  /// Axes below this magnitude read as zero.
  float deadZone = 0.0f;

  float Horizontal() const { return Axes().x; }
  float Vertical() const { return Axes().y; }
  glm::vec2 Axes() const;
  /// Sets the handle's offset; values are clamped to the unit circle.
  void SetAxes(float horizontal, float vertical);
  void Release() { SetAxes(0.0f, 0.0f); }
  bool Held() const { return raw_.x != 0.0f || raw_.y != 0.0f; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
  glm::vec2 raw_{0.0f};
};

}  // namespace engine
