// A hittable thing with health and a kind.
#pragma once

#include "core/DamageRecipient.h"
#include "core/EntityType.h"
#include "core/Health.h"

class Entity : public DamageRecipient, public Health {
 public:
  /// Which kind of thing this is.
  virtual EntityType GetEntityType() const = 0;
};
