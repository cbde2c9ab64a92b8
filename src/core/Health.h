// Hit points that can be followed by subscription.
#pragma once

#include "engine/events/Event.h"

class Health {
 public:
  virtual ~Health() = default;
  /// The most hit points there can be.
  virtual int GetFullHP() const = 0;
  /// The hit points left now.
  virtual int GetCurrentHP() const = 0;
  /// The callback gets every new value of the current hit points.
  virtual void SubscribeHPChange(engine::Callback<int> callback) = 0;
  /// Removes a callback added with SubscribeHPChange.
  virtual void UnsubscribeHPChange(const engine::Callback<int>& callback) = 0;
};
