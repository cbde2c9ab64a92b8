#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include "engine/controls/Joystick.h"
#include "engine/scene/Scene.h"

using namespace engine;

TEST(SdlInput, FeedsTheScenesJoysticksUnlessSomeoneElseSteers) {
  Scene scene("input");
  auto* stick = scene.CreateObject("Stick")->AddComponent<Joystick>();
  SdlInput input(scene);
  input.feedJoysticks = false;  // the built-in player holds the stick
  stick->SetAxes(0.5f, -0.25f);
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  input.feedJoysticks = true;  // no key, pointer or pad is held: the stick centres
  scene.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
}
