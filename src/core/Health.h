// Hit points that can be followed by subscription.
#pragma once

#include "engine/events/Event.h"

class Health {
 public:
  virtual ~Health() = default;
  virtual int GetFullHP() const = 0;
  virtual int GetCurrentHP() const = 0;
  /// The callback gets every new value of the current hit points.
  virtual void SubscribeHPChange(engine::Callback<int> callback) = 0;
  virtual void UnsubscribeHPChange(const engine::Callback<int>& callback) = 0;
};
