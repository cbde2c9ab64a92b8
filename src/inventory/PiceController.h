// One group of loose pieces of a resource source: held in place while the source is whole, thrown
// off with a random push when the source's stock falls past the group's threshold.
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"

class PiceController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> picesList;
  std::vector<glm::vec3> defaultPositions;
  std::vector<glm::vec3> defaultScale;
  std::vector<glm::quat> defaultRotations;

  /// Appends the current local placement of every piece to the default lists.
  void GetDefaultPositions();
  /// Puts every piece back under the group at its recorded placement, kinematic and shown.
  void SetDefaultPositions();
  /// Frees every piece, pushes it up and sideways at random, and shrinks it away over 3 s.
  void AddForces();

 protected:
  void OnCreate() override;
};
