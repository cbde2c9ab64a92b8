/*
 * Passes the camera's steering through the shared InputAxes table under fixed names. Values stay
 * there until overwritten or reset, so drag and wheel need publishing again, as 0, once movement
 * stops.
 */
#include "engine/controls/CameraAxes.h"

#include "engine/controls/InputAxes.h"

namespace engine::camera_axes {

float Get(const char* name) { return InputAxes::GetAxis(name); }

void Publish(float yawRate, float pitchRate, float zoomRate, float yawDrag, float pitchDrag, float wheel) {
  InputAxes::SetAxis(kYawRate, yawRate);
  InputAxes::SetAxis(kPitchRate, pitchRate);
  InputAxes::SetAxis(kZoomRate, zoomRate);
  InputAxes::SetAxis(kYawDrag, yawDrag);
  InputAxes::SetAxis(kPitchDrag, pitchDrag);
  InputAxes::SetAxis(kWheel, wheel);
}

}  // namespace engine::camera_axes
