// How a craft station's body moves while it works: the station's animator plays its processing
// clip once per task (at the speed the station sets for it), and this moves the body through the
// clip's strokes: a press squashing, a saw shuddering, a hammer nodding. Idle, the body rests.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

enum class StationMotionKind { Press, Saw, Hammer };

class StationMotion : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> body;  // what moves; the station's labels stay still
  StationMotionKind kind = StationMotionKind::Press;
  int strokes = 2;  // motions in one play of the clip, that is in one task
  /// A part that turns about its own z while the station works (a saw's blade); found at start
  /// under the body by the name "Blade" when not set.
  engine::Ref<engine::SceneObject> spinner;
  static constexpr const char* kSpinnerName = "Blade";

  /// The state machine of a station body: "Idle" (clip 0) and "Processing" (clip 1, played once
  /// per "Processing" trigger at the "SpeedProcess" rate).
  static std::shared_ptr<const engine::AnimatorController> Controller(StationMotionKind kind);

  /// How far the current play of the processing clip is, 0 to 1; below 0 while idle.
  float Phase() const;

 protected:
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  void Pose(float phase, float weight);

  glm::vec3 restScale_{1.0f};
  glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 restPosition_{0.0f};
  glm::quat spinnerRest_{1.0f, 0.0f, 0.0f, 0.0f};
  float weight_ = 0.0f;  // how much of the motion shows: eases in and out at the task's ends
  float lastPhase_ = 0.0f;
  bool resting_ = true;
};
