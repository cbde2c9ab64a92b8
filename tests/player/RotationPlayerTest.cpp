/*
 * Checks two components that rewrite their object's rotation as frames run. One combines the
 * stick's heading with a tilt that stands the unit on a sphere around the origin; the other
 * restores one quaternion component to its starting value.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/controls/Joystick.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "player/RotationPlayer.h"
#include "player/RotationPlayerOnZero.h"

using engine::Scene;
using engine::SceneObject;

TEST(RotationPlayer, FacesTheStickAndStandsOnTheSphereAroundTheOrigin) {
  Scene scene;
  auto* stick = scene.CreateObject("stick")->AddComponent<engine::Joystick>();
  SceneObject* unit = scene.CreateObject("unit");
  unit->GetTransform().SetPosition({0, 0, 10});  // on the planet's +z side
  auto* turn = unit->AddComponent<RotationPlayer>();
  turn->joystick = stick;
  stick->SetAxes(1.0f, 0.0f);
  scene.Frame(0.02f);
  // The right factor applies first: the stick's (1, 0) becomes a heading along +x on level ground,
  // then the tilt carries +y onto +z, the direction from the origin to the unit.
  const glm::quat expected = engine::math::FromToRotation({0, 1, 0}, {0, 0, 1}) * engine::math::LookRotation({1, 0, 0});
  EXPECT_TRUE(engine::math::SameRotation(unit->GetTransform().Rotation(), expected));

  // Released, it keeps only the stand-up turn of the current frame.
  unit->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
  stick->Release();
  scene.Frame(0.02f);
  EXPECT_TRUE(engine::math::SameRotation(unit->GetTransform().Rotation(),
                                         engine::math::FromToRotation({0, 1, 0}, {0, 0, 1})));
}

TEST(RotationPlayerOnZero, HoldsTheStartingYOfTheRotationQuaternion) {
  Scene scene;
  SceneObject* o = scene.CreateObject("o");
  o->GetTransform().SetRotation(engine::math::Euler({0, 40, 0}));
  auto* hold = o->AddComponent<RotationPlayerOnZero>();
  // This frame must run before the rotation changes, as it records the value to hold.
  scene.Frame(0.02f);
  const float y0 = hold->initRotationY;
  // The quaternion's y component, sin(20°) or about 0.342 for a 40 degree turn, not the angle
  // itself.
  EXPECT_FLOAT_EQ(y0, engine::math::Euler({0, 40, 0}).y);
  o->GetTransform().SetRotation(engine::math::Euler({30, 120, 0}));
  scene.Frame(0.02f);
  const glm::quat q = o->GetTransform().Rotation();
  const glm::quat raw = engine::math::Euler({30, 120, 0});
  // The constructor takes w first. Swapping y alone breaks unit length, hence the normalizing.
  const glm::quat held = glm::normalize(glm::quat(raw.w, raw.x, y0, raw.z));
  EXPECT_TRUE(engine::math::SameRotation(q, held));
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
}
