// How a machine's model is held: template, icon and local placement (kept for level files).
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/Template.h"
#include "engine/visual/Sprite.h"

class MachineConfig {
 public:
  engine::Template prefab;
  std::shared_ptr<const engine::Sprite> icon;
  glm::vec3 position{0.0f};  // local position
  glm::vec3 rotation{0.0f};  // local Euler angles, degrees
};
