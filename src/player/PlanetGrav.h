// The planet's pull: draws bodies toward its centre and stands them upright on its surface.
#pragma once

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

class PlanetGrav : public engine::Component {
 public:
  float gravity = -20.0f;  // negative pulls toward the centre

  /// Adds the pull to `body` for this step and turns its up away from the centre.
  void Attract(engine::Rigidbody& body);
};
