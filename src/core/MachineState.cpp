// Stored form of a craft station.
#include "core/MachineState.h"

#include "core/JsonFields.h"

void to_json(nlohmann::ordered_json& j, const MachineState& state) {
  j = nlohmann::ordered_json::object();
  j["id"] = state.id;
  j["processingValue"] = JsonFields::Write(state.processingValue);
  j["countTasks"] = state.countTasks;
  j["startTime"] = state.startTime;
  j["isRun"] = state.isRun;
  j["level"] = state.level;
  j["active"] = state.active;
}

void from_json(const nlohmann::ordered_json& j, MachineState& state) {
  JsonFields::Member(j, "id", state.id);
  JsonFields::Member(j, "processingValue", state.processingValue);
  JsonFields::Member(j, "countTasks", state.countTasks);
  JsonFields::Member(j, "startTime", state.startTime);
  JsonFields::Member(j, "isRun", state.isRun);
  JsonFields::Member(j, "level", state.level);
  JsonFields::Member(j, "active", state.active);
}
