// Gives the placement of an object (flights aim at its position and up axis).
#pragma once

#include "engine/scene/Transform.h"

class ITransform {
 public:
  virtual ~ITransform() = default;
  /// A component implements it by returning its own object's transform (Component::GetTransform).
  virtual engine::Transform& GetTransform() const = 0;
};
