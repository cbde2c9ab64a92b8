// Writes and reads the scene-keyed wrapped arrays of records in the settings store.
#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Constants.h"
#include "core/JsonHelper.h"
#include "core/StateSerializable.h"
#include "core/StoredDamage.h"

class SaveStore {
 public:
  /// Stores the wrapped array under `key` and logs, at debug level,
  /// "Key: <key> NameScene: <active scene> Json: <text>".
  template <class T>
  static void SaveStates(const std::vector<T>& states, const std::string& key) {
    Store(key, JsonHelper::ToJson(states));
  }

  /// Applies each stored record under `key`, in array order, to the object of `supplier()` with
  /// the same id. "{}" or no entry means nothing stored: the supplier is not even asked. What does
  /// not fit the scene (text that is not a wrapped array, members of the wrong type, an id naming
  /// no object, two objects of one name, a record its object refuses) is skipped; one error line
  /// naming the key tells the first such problem and how many more there were, and the text is kept under key + ".unreadable" before the key is next
  /// written. Everything that fits is applied; nothing is thrown.
  template <class T, class TS>
  static void LoadState(const std::string& key, const std::function<std::vector<T*>()>& supplier) {
    static_assert(std::is_base_of_v<StateSerializable<TS>, T>, "T must restore from TS");
    std::string text = ReadText(key);
    if (text == Constants::EMPTY_JSON) return;
    std::vector<std::string> problems;
    std::vector<TS> records;
    try {
      records = JsonHelper::FromJson<TS>(text, &problems);
    } catch (const JsonReadError& e) {
      KeepUnreadable(key, text, e.what());
      return;
    }

    std::vector<T*> objects = supplier();
    std::unordered_map<std::string, T*> byId;
    for (T* object : objects) {
      if (!object) continue;
      if (!byId.emplace(object->GetId(), object).second)
        problems.push_back("two objects named '" + object->GetId() + "'; the first one gets the record");
    }
    for (const TS& record : records) {
      auto it = byId.find(record.GetId());
      if (it == byId.end()) {
        problems.push_back("no object with id '" + record.GetId() + "'; its record is skipped");
        continue;
      }
      try {
        it->second->SetState(record);
      } catch (const std::exception& e) {
        problems.push_back(e.what());
      }
    }
    // One line however much does not fit: a damaged save must not flood the log.
    StoredDamage::Report(key, text, problems);
  }

  /// Stores one unwrapped record text under `key` (keeping an unreadable old text first).
  static void Write(const std::string& key, const std::string& json);

  /// Logs "Load <key>: <reason>" as an error and remembers `text`, so the next write of `key`
  /// first copies it to key + ".unreadable" (nothing the player had is silently lost).
  static void KeepUnreadable(const std::string& key, const std::string& text, const std::string& reason);

  /// Forgets remembered unreadable texts (a new session).
  static void ForgetUnreadable();

  /// The first problem (cut to a readable length), and how many more there were.
  static std::string Summary(const std::vector<std::string>& problems);

 private:
  static void Store(const std::string& key, const std::string& json);
  static std::string ReadText(const std::string& key);
};
