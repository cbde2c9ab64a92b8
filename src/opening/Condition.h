// One resource demand: so many units of one kind, with what is committed and what has arrived.
#pragma once

#include <string>

#include "core/ConditionState.h"
#include "core/ObservableValue.h"
#include "core/ResourceType.h"
#include "core/StateSerializable.h"

class Condition : public StateSerializable<ConditionState> {
 public:
  /// A demand of 0 units of the first kind, nothing committed or arrived.
  Condition();
  /// An authored demand of `target` units of `type`.
  Condition(ResourceType type, int target);
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  ResourceType GetResourceType() const { return resourceType; }
  int TargetValue() const { return targetValue; }
  /// Units that have arrived; watchers subscribe here.
  ObservableValue<int>& CurrentValue() { return currentValue; }
  const ObservableValue<int>& CurrentValue() const { return currentValue; }
  /// Units committed: taken from the inventory, arrived or still on their way.
  int ActuallyValue() const { return actuallyValue; }
  void SetActuallyValue(int value) { actuallyValue = value; }

  /// Everything demanded is committed (exactly the target).
  bool IsCompleted() const { return actuallyValue == targetValue; }
  /// Units still to commit.
  int GetNeedResource() const { return targetValue - actuallyValue; }

  ConditionState GetState() const override;
  /// Takes kind, target and committed units; what has arrived becomes the committed amount.
  void SetState(const ConditionState& state) override;
  /// Conditions are matched by position: throws std::logic_error.
  std::string GetId() const override;

 private:
  int actuallyValue = 0;
  ResourceType resourceType = ResourceType::Wood;
  int targetValue = 0;
  ObservableValue<int> currentValue{0};
};
