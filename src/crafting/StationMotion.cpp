/*
 * Moves a station's body in time with its animator's processing clip. Controller builds the
 * two-state machine, and Phase turns the animator's state time into a fraction of the current
 * play. OnStart records the rest pose, which has to happen before Pose is first used. After each
 * frame OnAfterFrame eases a weight towards the working or resting state and hands it with the
 * phase to Pose, which computes the transform afresh from the rest pose.
 */
#include "crafting/StationMotion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>

#include "core/Constants.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace {

constexpr float kPi = 3.14159265f;
// Seconds the body takes to come into and out of its motion.
constexpr float kSettle = 0.15f;

float ClipLength(StationMotionKind kind) {
  switch (kind) {
    case StationMotionKind::Saw: return 0.5f;
    case StationMotionKind::Hammer: return 0.8f;
    case StationMotionKind::Press: break;
  }
  return 1.0f;
}

const char* ClipName(StationMotionKind kind) {
  switch (kind) {
    case StationMotionKind::Saw: return "Saw";
    case StationMotionKind::Hammer: return "Hammer";
    case StationMotionKind::Press: break;
  }
  return "Press";
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> StationMotion::Controller(StationMotionKind kind) {
  auto idle = std::make_shared<engine::AnimationClip>();
  idle->name = "Idle";
  auto work = std::make_shared<engine::AnimationClip>();
  work->name = ClipName(kind);
  work->length = ClipLength(kind);
  work->loop = false;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->defaultState = "Idle";
  // Phase takes the clip length from index 1, so the working clip has to stay second.
  controller->clips = {idle, work};
  controller->states.push_back({"Idle", idle, 1.0f, "", {}});
  controller->states.push_back({"Processing", work, 1.0f, Constants::Animation::SPEED_PROCESS, {}});
  using Op = engine::AnimatorCondition::Op;
  // Each task triggers a play; a play that ends before the next task begins rests until then.
  controller->transitions.push_back({"", "Processing", {{Constants::Animation::PROCESSING, Op::Trigger, 0.0f}}, -1.0f});
  // No condition is needed: reaching the end of the play, 1.0, leads back to idle.
  controller->transitions.push_back({"Processing", "Idle", {}, 1.0f});
  return controller;
}

float StationMotion::Phase() const {
  const engine::Animator* a = animator.Get();
  if (!a || a->CurrentState() != "Processing" || a->Clips().size() < 2 || !a->Clips()[1]) return -1.0f;
  const float length = a->Clips()[1]->length;
  // A clip without length counts as idle instead of dividing by zero. For the saw's 0.5 s clip, a
  // state time of 0.2 s gives 0.4.
  return length > 0.0f ? std::clamp(a->StateTime() / length, 0.0f, 1.0f) : -1.0f;
}

void StationMotion::OnStart() {
  engine::SceneObject* b = body.Get();
  if (!b) return;
  restScale_ = b->GetTransform().LocalScale();
  restRotation_ = b->GetTransform().LocalRotation();
  restPosition_ = b->GetTransform().LocalPosition();
  if (!spinner) {
    // Searches the body's whole tree, the body included, with an explicit stack and stops at the
    // first match.
    std::vector<engine::Transform*> open{&b->GetTransform()};
    while (!open.empty() && !spinner) {
      engine::Transform* t = open.back();
      open.pop_back();
      if (t->Object().Name() == kSpinnerName) spinner = &t->Object();
      for (engine::Transform* child : t->Children()) open.push_back(child);
    }
  }
  if (engine::SceneObject* s = spinner.Get()) spinnerRest_ = s->GetTransform().LocalRotation();
}

void StationMotion::OnAfterFrame() {
  const float phase = Phase();
  const float step = engine::Time::DeltaTime() / kSettle;
  // Between two tasks the clip rests for a frame or two: keep moving through it.
  const bool working = phase >= 0.0f && phase < 1.0f;
  // A frame of 0.03 s changes the weight by 0.2, so the motion is fully in or out after about five
  // such frames.
  weight_ = std::clamp(weight_ + (working ? step : -step), 0.0f, 1.0f);
  // Kept for easing out: once the play is over, the last working pose fades instead of jumping to
  // phase 0.
  if (working) lastPhase_ = phase;
  if (weight_ <= 0.0f) {
    if (!resting_) Pose(0.0f, 0.0f);  // once: at rest the body is left alone
    resting_ = true;
    return;
  }
  resting_ = false;
  Pose(lastPhase_, weight_);
}

void StationMotion::Pose(float phase, float weight) {
  engine::SceneObject* b = body.Get();
  if (!b) return;
  engine::Transform& t = b->GetTransform();
  // With 2 strokes, phase 0.6 is 1.2 cycles, that is 0.2 into the second stroke. Stroke counts
  // below 1 are treated as 1.
  const float cycles = phase * static_cast<float>(std::max(strokes, 1));
  const float within = cycles - std::floor(cycles);  // 0..1 in the current stroke
  glm::vec3 scale(1.0f);
  glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 lift(0.0f);
  switch (kind) {
    case StationMotionKind::Press: {
      const float s = std::sin(kPi * within);
      // Squaring the sine makes the squash start and end smoothly; halfway through, at full
      // weight, the height is 0.8 and the width 1.12.
      const float squash = weight * s * s;
      scale = {1.0f + 0.12f * squash, 1.0f - 0.2f * squash, 1.0f + 0.12f * squash};
      break;
    }
    case StationMotionKind::Saw: {
      // Quick side-to-side strokes with a shiver on top.
      const float swing = std::sin(2.0f * kPi * within);
      turn = glm::angleAxis(glm::radians(7.0f * weight * swing), glm::vec3(0.0f, 1.0f, 0.0f));
      // The absolute value keeps the shiver above the rest position, with six small hops a stroke.
      lift = {0.0f, 0.04f * weight * std::abs(std::sin(6.0f * kPi * within)), 0.0f};
      break;
    }
    case StationMotionKind::Hammer: {
      // Raised slowly, brought down fast, a squash as it lands.
      const float raise = within < 0.7f ? std::sin(0.5f * kPi * within / 0.7f) : 1.0f - (within - 0.7f) / 0.3f;
      turn = glm::angleAxis(glm::radians(-16.0f * weight * raise), glm::vec3(1.0f, 0.0f, 0.0f));
      // The squash covers just the last tenth: at 0.95 land is 0.5, so at full weight the height
      // is 0.94.
      const float land = within > 0.9f ? (within - 0.9f) / 0.1f : 0.0f;
      scale = {1.0f + 0.08f * weight * land, 1.0f - 0.12f * weight * land, 1.0f + 0.08f * weight * land};
      break;
    }
  }
  if (engine::SceneObject* s = spinner.Get()) {
    // Four turns a stroke: whole turns at a play's ends, so it starts and stops at rest.
    const float turns = 4.0f * cycles;
    // The weight plays no part here; the angle follows the cycles alone, and phase 0 gives back
    // spinnerRest_.
    s->GetTransform().SetLocalRotation(spinnerRest_ *
                                       glm::angleAxis(-2.0f * kPi * turns, glm::vec3(0.0f, 0.0f, 1.0f)));
  }
  t.SetLocalScale(restScale_ * scale);
  t.SetLocalRotation(restRotation_ * turn);
  // The lift is turned by the rest rotation, so it goes along the resting body's own up axis.
  t.SetLocalPosition(restPosition_ + restRotation_ * lift);
}
