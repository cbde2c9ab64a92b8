#include "player/JoystickInput.h"

#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"

engine::Joystick* JoystickInput::FindInScene(engine::Joystick::Kind kind) {
  engine::Scene* scene = engine::Scene::Active();
  if (!scene) return nullptr;
  // Units without a joystick of their kind ask every frame: the registry keeps that cheap.
  using Joysticks = engine::Registry<engine::Joystick>;
  for (engine::Joystick* j : Joysticks::Of(*scene).Members())
    if (!Joysticks::Hidden(*j) && j->kind == kind) return j;
  return nullptr;
}
