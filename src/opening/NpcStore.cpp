// Saving and restoring every NPC of a scene.
#include "opening/NpcStore.h"

#include <exception>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Constants.h"
#include "core/JsonHelper.h"
#include "core/NpcState.h"
#include "core/SaveStore.h"
#include "core/StoredDamage.h"
#include "engine/storage/SettingsStore.h"
#include "opening/ANpc.h"

void NpcStore::SaveNpc(const engine::Scene& scene, const std::string& sceneName) {
  std::vector<NpcState> states;
  // The states come straight from the active NPCs, so the order of the saved list carries no
  // meaning; loading matches by id.
  for (const ANpc* npc : scene.FindAll<ANpc>()) states.push_back(npc->GetState());
  SaveStore::SaveStates(states, Constants::NPCS + sceneName);
}

void NpcStore::LoadNpc(const engine::Scene& scene, const std::string& sceneName) {
  const std::string key = Constants::NPCS + sceneName;
  const std::string text = StoredDamage::ReadText(key, Constants::EMPTY_JSON);
  if (text == Constants::EMPTY_JSON) return;

  // Problems are gathered through the whole load and handed over in one report, so one bad record
  // does not stop the others.
  std::vector<std::string> problems;
  std::vector<NpcState> records;
  try {
    records = JsonHelper::FromJson<NpcState>(text, &problems);
  } catch (const JsonReadError& e) {
    // Which NPCs were saved is unknown: every one keeps its authored state.
    problems.insert(problems.begin(), e.what());
    StoredDamage::Report(key, text, problems);
    return;
  }

  // With a record that could not be read, a missing record may be that one: nobody is deactivated.
  const bool everyRecordRead = problems.empty();
  // The map points into records, which must not grow or move from here on. On a duplicate id
  // emplace keeps the first entry. everyRecordRead is already fixed, so duplicates found here do
  // not stop deactivation.
  std::unordered_map<std::string, const NpcState*> byId;
  for (const NpcState& record : records)
    if (!byId.emplace(record.GetId(), &record).second)
      problems.push_back("two records with id '" + record.GetId() + "'; the first one is applied");

  std::set<std::string> applied;
  std::set<std::string> names;
  for (ANpc* npc : scene.FindAll<ANpc>()) {
    const std::string id = npc->GetId();
    // Checked before the lookup: a second NPC of the same name is left as it is, neither restored
    // nor deactivated.
    if (!names.insert(id).second) {
      problems.push_back("two NPCs named '" + id + "'; the first one gets the record");
      continue;
    }
    auto it = byId.find(id);
    if (it == byId.end()) {
      // With NPCs A, B and C and readable records for A and B, C is switched off; had a third
      // record been unreadable, C would stay.
      if (everyRecordRead) npc->Object().SetActive(false);
      continue;
    }
    const NpcState& record = *it->second;
    // Marked before SetState, so a record the NPC refuses is reported once and not again below as
    // having no NPC.
    applied.insert(id);
    if (record.conditions.size() > npc->conditions.size())
      problems.push_back("record of NPC '" + id + "' holds " + std::to_string(record.conditions.size()) +
                         " conditions, the NPC has " + std::to_string(npc->conditions.size()) +
                         "; the extra ones are not applied");
    try {
      npc->SetState(record);
    } catch (const std::exception& e) {
      problems.push_back(e.what());
    }
  }
  // The pointer comparison passes over duplicates, which were reported above. Every record's id is
  // in the map, so the [] lookup adds nothing.
  for (const NpcState& record : records)
    if (byId[record.GetId()] == &record && !applied.count(record.GetId()))
      problems.push_back("no NPC with id '" + record.GetId() + "'; its record is skipped");
  StoredDamage::Report(key, text, problems);
}
