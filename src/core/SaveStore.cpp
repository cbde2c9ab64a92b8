// Writes and reads the scene-keyed wrapped arrays of records in the settings store.
#include "core/SaveStore.h"

#include <map>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Texts read this session that did not fit, by key, until the key is written again.
std::map<std::string, std::string>& Unreadable() {
  static std::map<std::string, std::string> texts;
  return texts;
}

const std::string kUnreadableSuffix = ".unreadable";

}  // namespace

void SaveStore::Store(const std::string& key, const std::string& json) {
  engine::Log::Debug("Key: " + key + " NameScene: " + engine::ActiveSceneName() + " Json: " + json);
  Write(key, json);
}

void SaveStore::Write(const std::string& key, const std::string& json) {
  auto kept = Unreadable().find(key);
  if (kept != Unreadable().end()) {
    if (!engine::Prefs().SetString(key + kUnreadableSuffix, kept->second)) return;  // keep the old text
    Unreadable().erase(kept);
  }
  engine::Prefs().SetString(key, json);
}

std::string SaveStore::ReadText(const std::string& key) {
  return engine::Prefs().GetString(key, Constants::EMPTY_JSON);
}

void SaveStore::KeepUnreadable(const std::string& key, const std::string& text, const std::string& reason) {
  engine::Log::Error("Load " + key + ": " + reason);
  Unreadable().emplace(key, text);
}

void SaveStore::ForgetUnreadable() { Unreadable().clear(); }

std::string SaveStore::Summary(const std::vector<std::string>& problems) {
  constexpr std::size_t kMaxReason = 300;
  if (problems.empty()) return {};
  std::string line = problems.front();
  if (line.size() > kMaxReason) {
    std::size_t cut = kMaxReason;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.resize(cut);
    line += "...";
  }
  if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
  return line;
}
