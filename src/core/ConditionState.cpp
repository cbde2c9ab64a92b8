// Stored form of one resource condition.
#include "core/ConditionState.h"

#include "core/JsonFields.h"

// Writes a condition as a JSON object and reads it back member by member, marking in a bit mask
// the members that could not be used, so that a stored 0 can be told from a missing amount.
void to_json(nlohmann::ordered_json& j, const ConditionState& state) {
  j = nlohmann::ordered_json::object();
  j["resourceType"] = JsonFields::Write(state.resourceType);
  j["targetValue"] = state.targetValue;
  j["actuallyValue"] = state.actuallyValue;
}

void from_json(const nlohmann::ordered_json& j, ConditionState& state) {
  // Cleared first, because the lines below only add bits and a reused state would keep its old
  // ones.
  state.unread = 0;
  if (!JsonFields::Member(j, "resourceType", state.resourceType)) state.unread |= ConditionState::kTypeUnread;
  if (!JsonFields::Member(j, "targetValue", state.targetValue)) state.unread |= ConditionState::kTargetUnread;
  if (!JsonFields::Member(j, "actuallyValue", state.actuallyValue)) state.unread |= ConditionState::kActuallyUnread;
  // Amounts below zero, or delivered beyond the target, are no state the game writes.
  if (!(state.unread & ConditionState::kTargetUnread) && state.targetValue < 0) {
    JsonFields::Report("member 'targetValue': " + std::to_string(state.targetValue) + " is below 0");
    state.unread |= ConditionState::kTargetUnread;
  }
  // Judged after the target, whose value is a limit only if it was usable: target 5 with 7
  // delivered marks the amount unread, target -1 with 7 delivered marks just the target.
  if (!(state.unread & ConditionState::kActuallyUnread) &&
      (state.actuallyValue < 0 ||
       (!(state.unread & ConditionState::kTargetUnread) && state.actuallyValue > state.targetValue))) {
    JsonFields::Report("member 'actuallyValue': " + std::to_string(state.actuallyValue) + " is outside 0.." +
                       ((state.unread & ConditionState::kTargetUnread) ? std::string("the target")
                                                                        : std::to_string(state.targetValue)));
    state.unread |= ConditionState::kActuallyUnread;
  }
}
