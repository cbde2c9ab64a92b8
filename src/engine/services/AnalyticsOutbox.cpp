// The local outbox of analytics calls: one compact JSON line per call, appended to a file.
#include "engine/services/AnalyticsOutbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct OutboxState {
  std::string path;
  bool warned = false;  // about the current path
};

OutboxState& S() {
  static OutboxState state;
  return state;
}

void WarnOnce(const std::string& why) {
  if (S().warned) return;
  S().warned = true;
  Log::Warning("analytics outbox: " + why + "; analytics events are not kept");
}

}  // namespace

void AnalyticsOutbox::SetPath(std::string path) {
  S().path = std::move(path);
  S().warned = false;
}

const std::string& AnalyticsOutbox::Path() { return S().path; }

bool AnalyticsOutbox::Append(std::string_view line) {
  const std::string& path = S().path;
  if (path.empty()) {
    WarnOnce("no outbox file is configured");
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    WarnOnce("cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  std::string data(line);
  data.push_back('\n');
  // One write per line keeps concurrent appenders from interleaving inside a line.
  ssize_t written = ::write(fd, data.data(), data.size());
  int writeErrno = errno;
  ::close(fd);
  if (written != static_cast<ssize_t>(data.size())) {
    WarnOnce("cannot write " + path + ": " + (written < 0 ? std::strerror(writeErrno) : "short write"));
    return false;
  }
  return true;
}

}  // namespace engine
