// The floating joystick a mouse drag or a touch makes: it appears where the press lands.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

class PointerJoystick {
 public:
  /// Pixels from the press point at which the stick is fully deflected.
  float radius = 80.0f;

  /// Starts a drag at `position` (window pixels, origin top-left, y down); `id` names the finger.
  void Press(const glm::vec2& position, long long id = 0);
  /// Follows the finger of the current drag; other fingers are ignored.
  void Move(const glm::vec2& position, long long id = 0);
  /// Ends the drag of `id`; the stick centres.
  void Release(long long id = 0);

  bool Held() const { return held_; }
  /// Horizontal right-positive, vertical up-positive, within the unit circle.
  glm::vec2 Axes() const;
  glm::vec2 Origin() const { return origin_; }
  glm::vec2 Current() const { return current_; }

 private:
  bool held_ = false;
  long long id_ = 0;
  glm::vec2 origin_{0.0f};
  glm::vec2 current_{0.0f};
};

}  // namespace engine
