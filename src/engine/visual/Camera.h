// The camera that draws the scene, and the virtual cameras that compete to place it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

namespace engine {

/// A perspective camera. The first one created is the main camera.
class Camera : public Component {
 public:
  static Camera* Main();
  float fieldOfView = 60.0f;  // vertical, degrees
  float orthographicSize = 5.0f;  // half the view's height in world units, for orthographic views
  bool orthographic = false;
  float nearClip = 0.1f;
  float farClip = 500.0f;
  glm::vec2 viewport{1280.0f, 720.0f};  // pixels

  /// Pixel position of a world point (origin bottom-left) and its depth in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

  /// Told by whatever draws through this camera, once a frame; headless nothing does.
  void MarkDrawn();
  /// True when the camera was drawn in the last frame or this one: work that only shows on
  /// screen can be skipped otherwise.
  bool RecentlyDrawn() const;

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  std::int64_t drawnFrame_ = -10;
};

class VirtualCamera;

/// The scene's active virtual cameras (each joins while active and enabled), for the brain.
struct VirtualCameras {
  std::vector<VirtualCamera*> active;
};

/// One candidate placement of the camera; the highest priority among active ones wins.
class VirtualCamera : public Component {
 public:
  int Priority() const { return priority_; }
  void SetPriority(int priority);
  Ref<SceneObject> follow;   // the camera keeps `followOffset` from it, in the target's frame
  Ref<SceneObject> lookAt;   // the camera turns to it, keeping the target's up as its up
  glm::vec3 followOffset{0.0f, 8.0f, -8.0f};
  /// The camera aims this far above `lookAt`'s origin, along its up (a body's middle, not its feet).
  float lookAtHeight = 0.0f;
  /// When a change makes this camera the live one, the placement blends over this many seconds.
  float blendTime = 0.5f;

  /// Where this camera would put the real camera now.
  void Desired(glm::vec3& position, glm::quat& rotation) const;
  /// Bumped when the priority changes, so the most recent change wins a tie.
  unsigned long Stamp() const { return stamp_; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  int priority_ = 10;
  unsigned long stamp_ = 0;
};

/// Lives on the real camera: moves it to the live virtual camera, blending on a switch.
class CameraBrain : public Component {
 public:
  VirtualCamera* Live() const { return live_.Get(); }

 protected:
  void OnAfterFrame() override;

 private:
  Ref<VirtualCamera> live_;
  glm::vec3 blendFromPosition_{0.0f};
  glm::quat blendFromRotation_{1, 0, 0, 0};
  float blendElapsed_ = 0.0f;
  float blendDuration_ = 0.0f;
};

}  // namespace engine
