// Walks a unit over the planet's surface in its own frame, turning its model toward the input and
// stepping up onto slightly higher tiles.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "core/IInput.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "player/JoystickInput.h"

class UnitMovementAsTransformVelocity : public engine::Component {
 public:
  float speed = 2.0f;  // units per second
  glm::vec3 smoothMoveVelocity{0.0f};
  float rotationSensetivity = 1000.0f;  // degrees per second
  float stepSizeHeight = 0.2f;
  engine::Ref<engine::SceneObject> pointRay;
  float stepMaxDistance = 0.1f;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> locatorTrigger;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::SceneObject> body;
  bool isPivotDown = false;
  float planetScale = 1.0f;
  glm::vec3 moveAmount{0.0f};
  float distanceToLocator = 0.0f;
  float shiftUpLocator = 0.0f;
  std::uint32_t maskTiles = 0;
  bool inWater = false;

  /// The visible model.
  engine::SceneObject* Body() const { return body.Get(); }
  bool InWater() const { return inWater; }
  void SetInWater(bool value) { inWater = value; }
  /// Replaces the input source; it stays in force over the joystick the start would pick.
  /// `input` must outlive this component or be a component itself.
  void InitInput(IInput* input);
  IInput* Input() const;

  /// The lift and push for stepping onto the tile ahead, zero when no step is needed or possible.
  glm::vec3 GetMoveUp(float maxSizeHeight) const;
  /// Height of the tile under the unit, 0 over no tile.
  float GetCurrentHeightTile() const;
  /// Where the unit's origin goes for its feet to rest on `feet` (away from the planet's centre).
  glm::vec3 StandingPosition(const glm::vec3& feet) const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  struct StepProbe {
    glm::vec3 lift{0.0f};
    bool blocked = false;     // a tile too high to climb is within the ray's reach
    glm::vec3 wall{0.0f};     // its face, pointing back at the unit
  };
  StepProbe Probe(float maxSizeHeight) const;
  StepProbe ProbeNow(float maxSizeHeight) const;
  glm::vec3 FeetOffset() const;

  // What the last probe was made from: a unit that has not moved or turned on ground that has not
  // changed gets the same answer without asking the physics world again.
  struct ProbeKey {
    unsigned self = 0, body = 0;
    std::uint64_t ground = 0;
    float maxSizeHeight = 0.0f, reach = 0.0f, scale = 0.0f;
    std::uint32_t mask = 0;
    bool pivotDown = false;
    bool operator==(const ProbeKey&) const = default;
  };
  mutable ProbeKey probeKey_;
  mutable StepProbe probe_;
  mutable bool probed_ = false;

  IInput* input_ = nullptr;
  std::weak_ptr<char> inputLife_;  // set when the input is a scene component
  bool inputTracked_ = false;
  bool inputAssigned_ = false;
  JoystickInput joystick_;
};
