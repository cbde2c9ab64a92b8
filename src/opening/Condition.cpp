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
  // What the record could not give stays as authored.
  if (!(state.unread & ConditionState::kTypeUnread)) resourceType = state.resourceType;
  if (!(state.unread & ConditionState::kTargetUnread)) targetValue = state.targetValue;
  if (!(state.unread & ConditionState::kActuallyUnread)) actuallyValue = state.actuallyValue;
  // A stored amount that does not fit the target in force never completes it for free.
  if (actuallyValue < 0 || actuallyValue > targetValue) actuallyValue = 0;
  currentValue.SetValue(actuallyValue);
}

std::string Condition::GetId() const { throw std::logic_error("Condition.GetId is not implemented"); }
