#include "player/JoystickInput.h"

#include "engine/scene/Scene.h"

engine::Joystick* JoystickInput::FindInScene(engine::Joystick::Kind kind) {
  engine::Scene* scene = engine::Scene::Active();
  if (!scene) return nullptr;
  for (engine::Joystick* j : scene->FindAll<engine::Joystick>())
    if (j->kind == kind) return j;
  return nullptr;
}
