// Lets a camera rig lag softly behind the character's moves: each shift closes part of the gap.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class LazyCamera : public engine::Component {
 public:
  float laziness = 10.0f;
  glm::vec3 initPosition{0.0f};

  /// Moves 1/laziness (at most all) of the way to the starting position + shift.
  void AddShift(const glm::vec3& shift);

 protected:
  void OnStart() override;
};
