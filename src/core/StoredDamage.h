// Stored data that cannot be used as it is: one error line per key, and the damaged text kept
// under KEY.unreadable (then KEY.unreadable.2, ...) before the key is next written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class StoredDamage {
 public:
  /// How many damaged texts of one key are kept; later ones are only logged.
  static constexpr int kMaxKept = 5;
  /// A "Load KEY: ..." line is cut to this many bytes.
  static constexpr std::size_t kMaxLine = 200;
  /// A stored text longer than this is not read (the game's saves stay far below it); loading
  /// stays quick whatever the store holds.
  static constexpr std::size_t kMaxText = 1 << 20;

  /// Logs "Load KEY: <first problem> (and N more)" once for this key and text, and remembers
  /// `text` so that the next write of `key` first keeps it. Nothing happens without problems.
  static void Report(const std::string& key, const std::string& text, const std::vector<std::string>& problems);
  static void Report(const std::string& key, const std::string& text, const std::string& problem);

  /// Called before `key` is written: stores a remembered damaged text in the next free
  /// ".unreadable" slot (unless a slot already holds it). False when that write failed; the
  /// text is then still remembered.
  static bool BeforeWrite(const std::string& key);

  /// Forgets remembered texts and reported lines (a new session).
  static void Forget();

  /// The one line: "Load KEY: first (and N more)", control characters escaped, cut to kMaxLine.
  static std::string Line(const std::string& key, const std::vector<std::string>& problems);

  /// The text under `key` when it is a text entry. A missing key gives `defaultValue`; an entry of
  /// another kind, or a text longer than kMaxText, is damage: reported, and `defaultValue` is
  /// returned.
  static std::string ReadText(const std::string& key, std::string_view defaultValue);
};
