// One resource demand: so many units of one kind, with what is committed and what has arrived.
#include "opening/Condition.h"

#include <stdexcept>

Condition::Condition() = default;

Condition::Condition(ResourceType type, int target) : resourceType(type), targetValue(target) {}

ConditionState Condition::GetState() const {
  ConditionState state;
  state.resourceType = resourceType;
  state.targetValue = targetValue;
  state.actuallyValue = actuallyValue;
  return state;
}

void Condition::SetState(const ConditionState& state) {
  resourceType = state.resourceType;
  targetValue = state.targetValue;
  actuallyValue = state.actuallyValue;
  currentValue.SetValue(actuallyValue);
}

std::string Condition::GetId() const { throw std::logic_error("Condition.GetId is not implemented"); }
