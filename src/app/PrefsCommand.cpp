// The `hexplanet prefs` subcommand: parses its words, then reads or writes the settings store.
#include "app/PrefsCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <optional>

#include "app/DataDir.h"
#include "app/StdStreams.h"
#include "engine/storage/SettingsStore.h"

namespace {

// How long a prefs command waits for a running game to let go of the data directory.
constexpr double kLockWaitSeconds = 2.0;

// Appended to the message of a PrefsUsageError, so a bad command line is answered by one line
// holding both the reason and the syntax.
constexpr const char* kUsage =
    "usage: hexplanet prefs list|get KEY|set KEY VALUE [--kind int|float|text]|delete KEY|reset [--yes]";

// Thrown for a bad command line and turned into exit status 2 by RunPrefsCommand. It does not
// derive from std::exception, so it needs its own catch clause there.
struct PrefsUsageError {
  std::string message;
};

struct PrefsRequest {
  std::string verb;
  std::vector<std::string> operands;
  std::optional<engine::StoredKind> kind;  // --kind
  bool yes = false;                        // --yes: reset without asking
};

// Throws for an empty or unknown verb, so the count check in ParseRequest is also what rejects a
// bad command.
std::size_t OperandCount(const std::string& verb) {
  if (verb == "list" || verb == "reset") return 0;
  if (verb == "get" || verb == "delete") return 1;
  if (verb == "set") return 2;
  throw PrefsUsageError{verb.empty() ? "no command given" : "unknown command '" + verb + "'"};
}

// Options may stand anywhere; "--" ends them so that a value may begin with "--".
PrefsRequest ParseRequest(const std::vector<std::string>& args) {
  PrefsRequest request;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Only the first "--" is swallowed: `set name -- --x` gives the operands "name" and "--x".
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (word == "--kind" || word.starts_with("--kind="))) {
      std::string name;
      // Skips the 7 characters of "--kind="; the separate form takes the next word as the kind,
      // whatever it looks like.
      if (word != "--kind") name = word.substr(7);
      else if (i + 1 < args.size()) name = args[++i];
      else throw PrefsUsageError{"--kind needs int, float or text"};
      engine::StoredKind kind;
      if (!engine::ParseStoredKind(name, kind))
        throw PrefsUsageError{"--kind must be int, float or text, got '" + name + "'"};
      if (request.kind) throw PrefsUsageError{"--kind given twice"};
      request.kind = kind;
    } else if (!optionsEnded && word == "--yes") {
      request.yes = true;
    } else if (!optionsEnded && word.starts_with("--")) {
      // Only a double dash marks an option, so `set volume -5` keeps "-5" as the value.
      throw PrefsUsageError{"unknown option '" + word + "'"};
    } else if (request.verb.empty()) {
      request.verb = word;
    } else {
      request.operands.push_back(word);
    }
  }
  // Checked once all words are read, since options may come before the verb. From here on Execute
  // may index the operands without checking.
  if (request.operands.size() != OperandCount(request.verb))
    throw PrefsUsageError{"wrong number of words for '" + request.verb + "'"};
  if (request.kind && request.verb != "set")
    throw PrefsUsageError{"--kind only goes with set"};
  if (request.yes && request.verb != "reset")
    throw PrefsUsageError{"--yes only goes with reset"};
  return request;
}

// Succeeds only when the number uses up the whole text and fits the type: for an int "12" passes,
// while "12x", "1.5" and an empty text fail. std::from_chars accepts no leading plus sign, so one
// is removed first.
template <typename Number>
bool ParseWhole(std::string_view text, Number& out) {
  if (text.starts_with('+')) text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Writes `text` as `kind`; a text that is not such a value is a usage error.
bool WriteValue(engine::SettingsStore& store, const std::string& key, engine::StoredKind kind,
                const std::string& text) {
  // A number that does not parse breaks out to the throw below, while a store that refuses the
  // write returns false. The caller can thus tell a usage error (status 2) from a failed write
  // (status 1).
  switch (kind) {
    case engine::StoredKind::Int: {
      int value = 0;
      if (!ParseWhole(text, value)) break;
      return store.SetInt(key, value);
    }
    case engine::StoredKind::Float: {
      float value = 0.0f;
      if (!ParseWhole(text, value)) break;
      return store.SetFloat(key, value);
    }
    case engine::StoredKind::Text:
      return store.SetString(key, text);
  }
  const std::string name(engine::StoredKindName(kind));
  throw PrefsUsageError{"'" + text + "' is not " + (name == "int" ? "an " : "a ") + name + " value for '" + key +
                        "' (--kind changes the kind)"};
}

// True for folders as well as files; RunPrefsCommand asks it about both the data directory and the
// store.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Reset removes every saved value: it asks first, and where nobody can answer it wants --yes.
bool ConfirmReset(const PrefsRequest& request, const std::string& path, const PrefsTerminal& terminal,
                  std::ostream& err) {
  if (request.yes) return true;
  if (!terminal.interactive)
    throw PrefsUsageError{"reset removes every saved value of " + path +
                          "; add --yes to confirm (standard input is not a terminal)"};
  err << "Remove every saved value of " << path << "? [y/N] " << std::flush;
  std::string answer;
  // End of input counts as an empty answer, which declines.
  if (!std::getline(terminal.in, answer)) answer.clear();
  if (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes") return true;
  err << "hexplanet prefs: nothing was reset\n";
  return false;
}

// Runs a parsed request; returns the exit status.
int Execute(const PrefsRequest& request, engine::SettingsStore& store, const std::string& path,
            std::ostream& out, std::ostream& err, const PrefsTerminal& terminal) {
  const std::string& verb = request.verb;
  if (verb == "list") {
    for (const engine::StoredEntry& entry : store.List())
      out << entry.key << '\t' << engine::StoredKindName(entry.kind) << '\t' << entry.value << '\n';
    return 0;
  }
  if (verb == "reset") {
    if (!ConfirmReset(request, path, terminal, err)) return 1;
    if (store.DeleteAll()) return 0;
    err << "hexplanet prefs: cannot clear " << path << '\n';
    return 1;
  }
  // ParseRequest has made sure that get, set and delete come with at least one operand.
  const std::string& key = request.operands[0];
  std::optional<engine::StoredEntry> entry = store.Find(key);
  if (!entry && (verb == "get" || verb == "delete")) {
    err << "hexplanet prefs: no key '" << key << "' in " << path << '\n';
    return 1;
  }
  if (verb == "get") {
    out << entry->value << '\n';
    return 0;
  }
  if (verb == "delete") {
    if (store.DeleteKey(key)) return 0;
    err << "hexplanet prefs: cannot delete '" << key << "' from " << path << '\n';
    return 1;
  }
  // An explicit --kind wins, then the kind the key already has, then text. With a key stored as
  // int, `set KEY 7` keeps it an int and `set KEY fast` is a usage error, unless --kind text is
  // given.
  engine::StoredKind kind = request.kind ? *request.kind
                            : entry      ? entry->kind
                                         : engine::StoredKind::Text;
  if (WriteValue(store, key, kind, request.operands[1])) return 0;
  err << "hexplanet prefs: cannot write '" << key << "' to " << path << '\n';
  return 1;
}

}  // namespace

// Asks for confirmation only when descriptor 0, standard input, is a terminal.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
  StdStreams io;
  return RunPrefsCommand(args, dataDir, io.out, io.err, PrefsTerminal{io.in, ::isatty(0) == 1});
}

int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err) {
  // Supplies only the input stream PrefsTerminal must refer to; as interactive is false, it is not
  // read.
  StdStreams io;
  return RunPrefsCommand(args, dataDir, out, err, PrefsTerminal{io.in, false});
}

int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err, const PrefsTerminal& terminal) {
  try {
    PrefsRequest request = ParseRequest(args);
    std::string path = (std::filesystem::path(dataDir) / "prefs.sqlite3").string();
    // The same lock as a game's: a running game would overwrite whatever is changed under it.
    DataDirLock lock;
    std::string error, warning;
    const bool writes = request.verb == "set" || request.verb == "delete" || request.verb == "reset";
    // Only set prepares the data directory; the other verbs leave a missing one missing.
    if (request.verb == "set" && !PrepareDataDir(dataDir, error, warning)) {
      err << "hexplanet prefs: " << error << '\n';
      return 1;
    }
    // A missing directory is not locked. For list and get the wording of the error decides whether
    // the failure is fatal, so this text must stay in step with the message Acquire gives.
    if (FileExists(dataDir) && !lock.Acquire(dataDir, kLockWaitSeconds, error)) {
      // A folder that cannot take the lock file (read-only) can still be read.
      if (writes || error.find(" is in use by another hexplanet ") != std::string::npos) {
        err << "hexplanet prefs: " << error << '\n';
        return 1;
      }
    }
    // Only set creates the store; reading a store that does not exist yet sees it empty.
    std::unique_ptr<engine::SettingsStore> store =
        request.verb != "set" && !FileExists(path) ? engine::SettingsStore::OpenInMemory()
                                                   : engine::SettingsStore::Open(path);
    // Locals are destroyed in reverse order, so the store goes before the lock that guards its
    // directory.
    return Execute(request, *store, path, out, err, terminal);
  } catch (const PrefsUsageError& e) {
    // Also reached from Execute, for a value that does not fit its kind or a reset that cannot
    // ask.
    err << "hexplanet prefs: " << e.message << "; " << kUsage << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << "hexplanet prefs: " << e.what() << '\n';
    return 1;
  }
}
