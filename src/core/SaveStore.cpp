// Writes and reads the scene-keyed wrapped arrays of records in the settings store.
#include "core/SaveStore.h"

#include "core/StoredDamage.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

// Carries record texts between the callers and the settings store, with StoredDamage standing in
// both paths: reads go through it, and each write asks it first. Store logs the text before
// writing, so the log line appears even when the write is then refused.
void SaveStore::Store(const std::string& key, const std::string& json) {
  engine::Log::Debug("Key: " + key + " NameScene: " + engine::ActiveSceneName() + " Json: " + json);
  Write(key, json);
}

void SaveStore::Write(const std::string& key, const std::string& json) {
  if (!StoredDamage::BeforeWrite(key)) return;  // the old text stays where it is
  engine::Prefs().SetString(key, json);
}

std::string SaveStore::ReadText(const std::string& key) {
  return StoredDamage::ReadText(key, Constants::EMPTY_JSON);
}

void SaveStore::KeepUnreadable(const std::string& key, const std::string& text, const std::string& reason) {
  StoredDamage::Report(key, text, reason);
}

void SaveStore::ForgetUnreadable() { StoredDamage::Forget(); }

std::string SaveStore::Summary(const std::vector<std::string>& problems) {
  constexpr std::size_t kMaxReason = 300;
  if (problems.empty()) return {};
  std::string line = problems.front();
  if (line.size() > kMaxReason) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to that
    // character's start: one occupying bytes 299 to 301 is dropped whole, leaving 299 bytes.
    std::size_t cut = kMaxReason;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.resize(cut);
    line += "...";
  }
  if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
  return line;
}
