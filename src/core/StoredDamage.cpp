// Stored data that cannot be used as it is.
#include "core/StoredDamage.h"

#include "core/StoredValue.h"

#include <map>
#include <set>
#include <utility>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Damage bookkeeping for one store. Report enters a text in both containers; BeforeWrite takes it
// out of pending once it is dealt with, while reported keeps it so that later reads stay silent.
struct Session {
  unsigned long long generation = 0;  // of the store these belong to
  std::map<std::string, std::string> pending;             // key -> damaged text not yet kept
  std::set<std::pair<std::string, std::string>> reported;  // (key, text) already logged
};

// Starts a fresh session when the store's generation differs from the remembered one, so that
// texts from an earlier store are not written into its successor.
Session& Current() {
  static Session session;
  if (session.generation != engine::PrefsGeneration()) {
    session = Session{};
    session.generation = engine::PrefsGeneration();
  }
  return session;
}

// Slots count from 1, which leaves 0 free to mean "no slot" in BeforeWrite. For key "gold", slot 1
// is gold.unreadable and slot 3 is gold.unreadable.3.
std::string SlotName(const std::string& key, int slot) {
  return key + ".unreadable" + (slot == 1 ? std::string() : "." + std::to_string(slot));
}

// Control characters as \n, \t or \xNN, so a stored text cannot forge log lines.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the < 0x20 test, so
    // UTF-8 text would be escaped. Byte 0x1b comes out as \x1b.
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20 || u == 0x7f) { out += "\\x"; out += kHex[u >> 4]; out += kHex[u & 15]; }
    else out += c;
  }
}

}  // namespace

std::string StoredDamage::Line(const std::string& key, const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  std::string more;
  if (problems.size() > 1) more = " (and " + std::to_string(problems.size() - 1) + " more)";
  std::string line = "Load ";
  // Only a bounded piece of each text is looked at: a 10 MB member must not cost 10 MB.
  AppendEscaped(line, std::string_view(key).substr(0, kMaxLine));
  line += ": ";
  AppendEscaped(line, std::string_view(problems.front()).substr(0, kMaxLine));
  if (line.size() + more.size() > kMaxLine) {
    // Leaves room for the dots and the count: with three problems the suffix " (and 2 more)" takes
    // 13 bytes, so the cut falls at 200 - 13 - 3 = 184 and the line ends up at 200 bytes at most.
    std::size_t cut = kMaxLine > more.size() + 3 ? kMaxLine - more.size() - 3 : 0;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.resize(cut);
    line += "...";
  }
  line += more;
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return line;
}

void StoredDamage::Report(const std::string& key, const std::string& text, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  Session& session = Current();
  if (!session.reported.emplace(key, text).second) return;  // this very damage was told already
  engine::Log::Error(Line(key, problems));
  // Only remembered here; the store is not touched until BeforeWrite runs for this key.
  session.pending[key] = text;
}

void StoredDamage::Report(const std::string& key, const std::string& text, const std::string& problem) {
  Report(key, text, std::vector<std::string>{problem});
}

bool StoredDamage::BeforeWrite(const std::string& key) {
  Session& session = Current();
  auto it = session.pending.find(key);
  if (it == session.pending.end()) return true;
  engine::SettingsStore& store = engine::Prefs();
  int freeSlot = 0;
  for (int slot = 1; slot <= kMaxKept; ++slot) {
    std::optional<engine::StoredEntry> held = store.Find(SlotName(key, slot));
    if (!held) {
      // The search goes on past a free slot, since a later one may already hold this text and a
      // second copy would use up a slot.
      if (!freeSlot) freeSlot = slot;
      continue;
    }
    if (held->value == it->second) {  // kept by an earlier session
      session.pending.erase(it);
      return true;
    }
  }
  if (freeSlot) {
    // Returning here leaves the text in pending, so the next write of the key tries again to keep
    // it.
    if (!store.SetString(SlotName(key, freeSlot), it->second)) return false;
  } else {
    engine::Log::Warning("Load " + key + ": " + std::to_string(kMaxKept) +
                         " damaged texts are kept already; this one is not");
  }
  session.pending.erase(it);
  return true;
}

// Clearing reported as well lets the same damage be logged and remembered again when it is next
// read.
void StoredDamage::Forget() {
  Current().pending.clear();
  Current().reported.clear();
}

std::string StoredDamage::ReadText(const std::string& key, std::string_view defaultValue) {
  std::optional<engine::StoredEntry> entry = engine::Prefs().Find(key);
  if (!entry) return std::string(defaultValue);
  if (!entry->oddKind.empty()) {
    Report(key, entry->value, "stored with the unknown kind '" + entry->oddKind + "', expected text");
    return std::string(defaultValue);
  }
  if (entry->kind != engine::StoredKind::Text) {
    Report(key, entry->value,
           "stored as " + std::string(engine::StoredKindName(entry->kind)) + " '" + entry->value + "', expected text");
    return std::string(defaultValue);
  }
  // A text of exactly 1,048,576 bytes is still read. A longer one is remembered whole, although
  // its log line is cut.
  if (entry->value.size() > kMaxText) {
    Report(key, entry->value,
           "stored text is " + std::to_string(entry->value.size()) + " bytes, more than the " +
               std::to_string(kMaxText) + " a save may hold; it is not read");
    return std::string(defaultValue);
  }
  return entry->value;
}

namespace stored_value_detail {

const engine::StoredEntry* Entry(const std::string& key) { return engine::Prefs().Peek(key); }

void Damaged(const std::string& key, const engine::StoredEntry& entry, const std::string& problem) {
  std::string kind = entry.oddKind.empty() ? std::string(engine::StoredKindName(entry.kind)) : entry.oddKind;
  StoredDamage::Report(key, entry.value, problem + " (stored as " + kind + ")");
}

bool BeforeWrite(const std::string& key) { return StoredDamage::BeforeWrite(key); }

}  // namespace stored_value_detail
