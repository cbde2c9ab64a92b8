// Writes and reads the scene-keyed wrapped arrays of records in the settings store.
#pragma once

#include <functional>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Constants.h"
#include "core/JsonHelper.h"
#include "core/StateSerializable.h"

class SaveStore {
 public:
  /// Stores the wrapped array under `key` and logs
  /// "Key: <key> NameScene: <active scene> Json: <text>".
  template <class T>
  static void SaveStates(const std::vector<T>& states, const std::string& key) {
    Store(key, JsonHelper::ToJson(states));
  }

  /// Applies each stored record under `key`, in array order, to the object of `supplier()` with
  /// the same id. "{}" or no entry means nothing stored: the supplier is not even asked. A record
  /// whose id names no object is skipped with one error line. Throws JsonReadError when the text
  /// is not a JSON object; whatever the objects' SetState throws reaches the caller.
  template <class T, class TS>
  static void LoadState(const std::string& key, const std::function<std::vector<T*>()>& supplier) {
    static_assert(std::is_base_of_v<StateSerializable<TS>, T>, "T must restore from TS");
    std::string text = ReadText(key);
    if (text == Constants::EMPTY_JSON) return;
    std::vector<T*> objects = supplier();
    std::vector<std::string> problems;
    std::vector<TS> records = JsonHelper::FromJson<TS>(text, &problems);
    ReportProblems(key, problems);

    std::unordered_map<std::string, T*> byId;
    for (T* object : objects) {
      if (!object) continue;
      if (!byId.emplace(object->GetId(), object).second) ReportDuplicate(key, object->GetId());
    }
    for (const TS& record : records) {
      auto it = byId.find(record.GetId());
      if (it == byId.end()) {
        ReportUnknown(key, record.GetId());
        continue;
      }
      it->second->SetState(record);
    }
  }

 private:
  static void Store(const std::string& key, const std::string& json);
  static std::string ReadText(const std::string& key);
  static void ReportProblems(const std::string& key, const std::vector<std::string>& problems);
  static void ReportDuplicate(const std::string& key, const std::string& id);
  static void ReportUnknown(const std::string& key, const std::string& id);
};
