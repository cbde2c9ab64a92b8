// Stored form of a craft station.
#include "core/MachineState.h"

#include <cmath>
#include <string>

#include "core/JsonFields.h"

// Turns a station's record into a JSON object and back. Writing leaves out `unread`, which only
// describes a read. Reading first takes each member leniently, then checks the ranges of what was
// taken. Progress and task count are replaced on the spot when unusable, while start time, level
// and active flag get a bit in `unread`, so the station keeps its own value.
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
  state.unread = 0;
  JsonFields::Member(j, "id", state.id);
  JsonFields::Member(j, "processingValue", state.processingValue);
  JsonFields::Member(j, "countTasks", state.countTasks);
  // Member returns false for missing, null and unfitting values alike, so all three set the bit.
  if (!JsonFields::Member(j, "startTime", state.startTime)) state.unread |= MachineState::kStartTimeUnread;
  JsonFields::Member(j, "isRun", state.isRun);
  if (!JsonFields::Member(j, "level", state.level)) state.unread |= MachineState::kLevelUnread;
  if (!JsonFields::Member(j, "active", state.active)) state.unread |= MachineState::kActiveUnread;
  // Values the game never writes: reported, and replaced so that nothing is finished for free.
  if (!std::isfinite(state.processingValue)) {
    JsonFields::Report("member 'processingValue': " + std::to_string(state.processingValue) + " is not a progress");
    state.processingValue = 0.0f;
  }
  // 1000000 tasks still pass; 1000001 or -1 empties the queue and stops the station. This has to
  // follow the reading of isRun, which would otherwise overwrite the false.
  if (state.countTasks < 0 || state.countTasks > MachineState::kMostTasks) {
    JsonFields::Report("member 'countTasks': " + std::to_string(state.countTasks) + " is outside 0.." +
                       std::to_string(MachineState::kMostTasks));
    state.countTasks = 0;
    state.isRun = false;
  }
  // Skipped when the bit is already set, as startTime then holds no stored value. A rejected time
  // stays in the field, so only the bit tells that it is unusable.
  if (!(state.unread & MachineState::kStartTimeUnread) &&
      (state.startTime < 0 || state.startTime > MachineState::kLatestTicks)) {
    JsonFields::Report("member 'startTime': " + std::to_string(state.startTime) + " is no clock time");
    state.unread |= MachineState::kStartTimeUnread;
  }
  if (!(state.unread & MachineState::kLevelUnread) && state.level < 0) {
    JsonFields::Report("member 'level': " + std::to_string(state.level) + " is below 0");
    state.unread |= MachineState::kLevelUnread;
  }
}
