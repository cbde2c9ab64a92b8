// The local outbox of analytics calls: one compact JSON line per call, appended to a file, and the
// queue that delivery reads batches from. Safe to use from the game's thread and one delivery
// thread at once; an append never waits for the delivery's file work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Ordered text fields of one analytics call (callback parameters or properties).
using AnalyticsFields = std::vector<std::pair<std::string, std::string>>;
/// Ordered properties whose values may be absent (written as null).
using AnalyticsProperties = std::vector<std::pair<std::string, std::optional<std::string>>>;

/// Lines read from the front of the outbox for one request.
struct OutboxBatch {
  std::string body;        // the lines, each ending in a newline, as they are sent
  std::size_t events = 0;  // lines in `body`
  std::size_t damaged = 0; // lines skipped because they are not JSON objects
  std::uint64_t end = 0;   // where the batch ends in the outbox's running byte count (MarkDelivered)
  bool Empty() const { return events == 0 && damaged == 0; }
};

/// What `analytics status` shows.
struct OutboxStatus {
  std::size_t events = 0;
  std::uint64_t bytes = 0;
  std::optional<std::int64_t> oldestTicks;  // "at" of the first line that has one
};

class AnalyticsOutbox {
 public:
  static constexpr std::uint64_t kDefaultCapBytes = 5u * 1024u * 1024u;

  /// Where lines go from now on (the program sets DATA_DIR/analytics.jsonl); empty keeps nothing.
  /// Forgets what was delivered and resets the cap to the default.
  static void SetPath(std::string path);
  static const std::string& Path();

  /// Members put at the front of every line from now on, after its own "id": the install's id
  /// and the game's version (an empty text leaves its member out).
  static void SetStamp(std::string installId, std::string version);
  /// The largest the file may grow; past it the oldest lines go, with one warning.
  static void SetCapBytes(std::uint64_t bytes);
  /// Called (from the appending thread, without locks held) after each appended line.
  static void SetAppendListener(std::function<void()> listener);

  /// Appends `line` and a newline in one write. A line that is a JSON object first gets a fresh
  /// random "id" and the stamp (see SetStamp). False (and one warning per path) when the file
  /// cannot be written or no path is set. While delivery is rewriting the file the line waits in
  /// memory and is written when the rewrite ends.
  static bool Append(std::string_view line);

  /// A random id of 32 lowercase hexadecimal digits, from the system's entropy (not the game's
  /// seeded random source).
  static std::string NewId();

  /// Up to `maxEvents` lines (and about `maxBytes`, at least one line) after what was delivered.
  /// A line without an "id" gets one made from its bytes, so that a resend carries the same id.
  static OutboxBatch ReadBatch(std::size_t maxEvents, std::size_t maxBytes);
  /// The lines up to `end` (from ReadBatch) are done with: delivered, or dropped.
  static void MarkDelivered(std::uint64_t end);
  /// Rewrites the file without the delivered lines (atomically: a new file renamed over the old)
  /// once at least `minBytes` of them have gathered, or when nothing else is left. False when
  /// the rewrite failed; the delivered lines are then still skipped by this process.
  static bool Compact(std::uint64_t minBytes = 0);
  /// Lines still to deliver.
  static OutboxStatus Status();
  /// Removes every line; false when the file could not be emptied.
  static bool Clear();
};

}  // namespace engine
