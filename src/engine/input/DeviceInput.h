// Merges the movement sources (pointer stick, keys, gamepad) into the two joystick axes, and the
// view's sources (keys, right-drag, wheel, right stick) into the camera's steering.
#pragma once

#include <glm/vec2.hpp>

#include "engine/input/PointerJoystick.h"

namespace engine {

class DeviceInput {
 public:
  enum Key { Up, Down, Left, Right, KeyCount };

  PointerJoystick pointer;
  /// Gamepad stick readings below this magnitude count as rest.
  float padDeadZone = 0.2f;

  void SetKey(Key key, bool down) { keys_[key] = down; }
  bool KeyDown(Key key) const { return keys_[key]; }
  /// Left stick, both axes in -1..1 with up positive.
  void SetPadStick(const glm::vec2& stick) { pad_ = stick; }
  void ReleaseAll();

  /// A held pointer wins, then the keys, then the gamepad; always within the unit circle.
  glm::vec2 Axes() const;

  // ---- the view ----
  enum CameraKey { OrbitLeft, OrbitRight, ZoomIn, ZoomOut, CameraKeyCount };
  void SetCameraKey(CameraKey key, bool down) { cameraKeys_[key] = down; }
  /// Right stick, both axes in -1..1 with up positive.
  void SetPadRightStick(const glm::vec2& stick) { padRight_ = stick; }
  /// The orbit drag (right button held) and the wheel add up until they are taken.
  void AddDrag(const glm::vec2& pixels) { drag_ += pixels; }
  void AddWheel(float notches) { wheel_ += notches; }

  struct CameraSteer {
    float yawRate = 0.0f, pitchRate = 0.0f, zoomRate = 0.0f;  // -1..1, held
    glm::vec2 drag{0.0f};                                      // pixels, x right and y down
    float wheel = 0.0f;                                        // notches, positive closer
  };
  /// What the view is steered by since the last call; the drag and the wheel start again at 0.
  CameraSteer TakeCameraSteer();

 private:
  bool keys_[KeyCount] = {};
  glm::vec2 pad_{0.0f};
  bool cameraKeys_[CameraKeyCount] = {};
  glm::vec2 padRight_{0.0f};
  glm::vec2 drag_{0.0f};
  float wheel_ = 0.0f;
};

}  // namespace engine
