// The local outbox of analytics calls: one compact JSON line per call, appended to a file, ready
// for a later upload.
#pragma once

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

class AnalyticsOutbox {
 public:
  /// Where lines go from now on (the program sets DATA_DIR/analytics.jsonl); empty keeps nothing.
  static void SetPath(std::string path);
  static const std::string& Path();

  /// Appends `line` and a newline in one write; false (and one warning per path) when the file
  /// cannot be written or no path is set.
  static bool Append(std::string_view line);
};

}  // namespace engine
