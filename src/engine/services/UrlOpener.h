// Opening a web address with the system's handler (the desktop's browser).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Hands `url` to the system; false (with a warning) when it is refused or cannot be handed on.
  virtual bool Open(const std::string& url) = 0;

  /// The opener in use; the system opener until another is installed.
  static UrlOpener& Current();
  /// Not owned; nullptr restores the system opener.
  static void SetCurrent(UrlOpener* opener);

  /// Only absolute http(s) addresses without white space or control characters are opened.
  static bool IsOpenableUrl(std::string_view url);
  /// Percent-encodes everything but unreserved characters (for query values).
  static std::string EncodeQueryValue(std::string_view value);
};

/// Starts `xdg-open URL` as a child process with an argument array (no shell), its standard
/// input and output on /dev/null; finished children are reaped on later calls.
class SystemUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
  ~SystemUrlOpener() override;

 private:
  void ReapFinished();
  std::vector<int> children_;
};

/// Remembers what it was asked to open (tests).
class RecordingUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace engine
