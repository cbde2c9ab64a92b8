/*
 * Checks that a scene's joystick is found by its kind and that its axes reach the input clamped,
 * with small deflections cut to zero and zeros once the joystick's object is destroyed.
 */
#include "player/JoystickInput.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

TEST(JoystickInput, ReadsTheClampedAxesOfTheSceneJoystickOfItsKindAndZeroOnceItIsGone) {
  engine::Scene scene;
  auto* fixed = scene.CreateObject("fixed")->AddComponent<engine::Joystick>();
  fixed->kind = engine::Joystick::Kind::Fixed;
  // Its kind is left unset, so the lookup below relies on Floating being the default.
  auto* floating = scene.CreateObject("floating")->AddComponent<engine::Joystick>();
  EXPECT_EQ(JoystickInput::FindInScene(engine::Joystick::Kind::Floating), floating);
  EXPECT_EQ(JoystickInput::FindInScene(engine::Joystick::Kind::Fixed), fixed);

  JoystickInput input(floating);
  floating->SetAxes(3.0f, 4.0f);  // beyond the rim: back onto the unit circle
  EXPECT_FLOAT_EQ(input.Horizontal(), 0.6f);
  EXPECT_FLOAT_EQ(input.Vertical(), 0.8f);
  floating->deadZone = 0.2f;
  // About 0.14 long, inside the 0.2 dead zone.
  floating->SetAxes(0.1f, 0.1f);
  EXPECT_EQ(input.Horizontal(), 0.0f);
  scene.DestroyImmediate(&floating->Object());
  EXPECT_EQ(input.Horizontal(), 0.0f);
  EXPECT_EQ(input.Source(), nullptr);
}
