// A hittable source of one kind of resource.
#pragma once

#include "core/Entity.h"
#include "core/ResourceType.h"

class Resource : public Entity {
 public:
  /// The kind of resource this source yields.
  virtual ResourceType GetResourceType() const = 0;
};
