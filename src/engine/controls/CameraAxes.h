// The named axes the view is steered by: the input layer publishes them once a frame, the game's
// camera reads them with InputAxes::GetAxis.
#pragma once

namespace engine::camera_axes {

// Held inputs in -1..1 (keys, a gamepad stick).
inline constexpr const char* kYawRate = "Camera Yaw";      // positive: orbit to the right
inline constexpr const char* kPitchRate = "Camera Pitch";  // positive: look from higher up
inline constexpr const char* kZoomRate = "Camera Zoom";    // positive: closer
// Moved this frame: pointer pixels while the orbit button is held (x right, y down), wheel notches
// (positive: closer).
inline constexpr const char* kYawDrag = "Camera Yaw Drag";
inline constexpr const char* kPitchDrag = "Camera Pitch Drag";
inline constexpr const char* kWheel = "Mouse ScrollWheel";

/// One of the axes above (0 when never set).
float Get(const char* name);
/// Sets all six axes at once.
void Publish(float yawRate, float pitchRate, float zoomRate, float yawDrag, float pitchDrag, float wheel);

}  // namespace engine::camera_axes
