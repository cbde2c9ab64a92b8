// Writes and reads the scene-keyed wrapped arrays of records in the settings store.
#include "core/SaveStore.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

void SaveStore::Store(const std::string& key, const std::string& json) {
  engine::Log::Info("Key: " + key + " NameScene: " + engine::ActiveSceneName() + " Json: " + json);
  engine::Prefs().SetString(key, json);
}

std::string SaveStore::ReadText(const std::string& key) {
  return engine::Prefs().GetString(key, Constants::EMPTY_JSON);
}

void SaveStore::ReportProblems(const std::string& key, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) engine::Log::Warning("Load " + key + ": " + problem);
}

void SaveStore::ReportDuplicate(const std::string& key, const std::string& id) {
  engine::Log::Error("Load " + key + ": two objects named '" + id + "'; the first one gets the record");
}

void SaveStore::ReportUnknown(const std::string& key, const std::string& id) {
  engine::Log::Error("Load " + key + ": no object with id '" + id + "'; its record is skipped");
}
