/*
 * Copies the main camera's forward and up into the object's rotation each frame, or leaves it
 * without a camera.
 */
#include "player/RotateToCamera.h"

#include "engine/math/MathUtil.h"
#include "engine/visual/Camera.h"

void RotateToCamera::OnFrame() {
  engine::Camera* main = engine::Camera::Main();
  if (!main) return;
  const engine::Transform& c = main->GetTransform();
  GetTransform().SetRotation(engine::math::LookRotation(c.Forward(), c.Up()));
}
