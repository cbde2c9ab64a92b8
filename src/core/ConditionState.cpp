// Stored form of one resource condition.
#include "core/ConditionState.h"

#include "core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const ConditionState& state) {
  j = nlohmann::ordered_json::object();
  j["resourceType"] = JsonFields::Write(state.resourceType);
  j["targetValue"] = state.targetValue;
  j["actuallyValue"] = state.actuallyValue;
}

void from_json(const nlohmann::ordered_json& j, ConditionState& state) {
  JsonFields::Member(j, "resourceType", state.resourceType);
  JsonFields::Member(j, "targetValue", state.targetValue);
  JsonFields::Member(j, "actuallyValue", state.actuallyValue);
}
