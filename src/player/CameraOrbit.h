// Where the character's own camera sits around it: turned about the character's up, raised above
// its ground and at a distance, steered by the view's axes within limits that keep the planet in
// view. The walk follows the view: pushing up on the stick walks away from the camera.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "player/JoystickInput.h"

class VirtualCameraController;

class CameraOrbit : public engine::Component {
 public:
  float yaw = 0.0f;       // degrees about the character's up; 0 looks along its forward
  float pitch = 50.0f;    // degrees above the character's ground plane
  float distance = 11.0f;
  float minPitch = 25.0f;  // lower, walls and the horizon fill the view
  float maxPitch = 80.0f;  // higher, the view looks straight down and loses the way ahead
  float minDistance = 5.0f;
  float maxDistance = 18.0f;  // further, the character is a speck
  float yawSpeed = 90.0f;     // degrees a second for a held key or a full stick
  float pitchSpeed = 60.0f;
  float zoomSpeed = 1.2f;          // a held zoom scales the distance by e^(speed) each second
  float dragDegreesPerPixel = 0.3f;
  float wheelStep = 0.85f;         // distance factor for one notch closer
  /// Off: the stick steers in the character's own frame whatever the view (the built-in player).
  bool steerWithView = true;

  /// Turns by `yawDegrees` (positive: the camera moves to the character's right) and raises by
  /// `pitchDegrees`, within the pitch limits.
  void Orbit(float yawDegrees, float pitchDegrees);
  /// Multiplies the distance (under 1: closer), within the distance limits.
  void Zoom(float factor);
  /// The camera's place in the character's frame (what the virtual camera keeps from it).
  glm::vec3 Offset() const;
  /// A stick reading meant in the view's frame, turned into the character's frame.
  glm::vec2 ToCharacterFrame(const glm::vec2& stick) const;

  /// The on-screen joystick read through the view, for the character's movement (still a
  /// joystick input: whoever looks for the character's stick finds it).
  class ViewInput : public JoystickInput {
   public:
    explicit ViewInput(const CameraOrbit& orbit) : orbit_(orbit) {}
    void Attach(engine::Joystick* joystick) { JoystickInput::operator=(JoystickInput(joystick)); }
    float Horizontal() const override { return Read().x; }
    float Vertical() const override { return Read().y; }

   private:
    glm::vec2 Read() const;
    const CameraOrbit& orbit_;
  };

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Clamp();
  void Apply();

  engine::Ref<VirtualCameraController> camera_;
  ViewInput input_{*this};
};
