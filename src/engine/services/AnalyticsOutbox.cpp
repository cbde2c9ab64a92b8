// The local outbox of analytics calls: appended by the game, read, trimmed and compacted by the
// delivery. Offsets are kept in a running byte count ("logical") that survives rewrites of the
// file: a logical offset minus `base` (bytes removed from the front so far) is a file offset.
#include "engine/services/AnalyticsOutbox.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct OutboxState {
  std::mutex file;  // every file operation and the fields up to `cap`
  std::string path;
  bool warned = false;     // about the current path
  bool capWarned = false;  // about the cap, for the current path
  bool rewriteWarned = false;  // about a failed rewrite, for the current path
  bool tailChecked = false;
  std::uint64_t base = 0;
  std::uint64_t delivered = 0;
  std::uint64_t cap = AnalyticsOutbox::kDefaultCapBytes;

  std::mutex pendingMutex;  // only `pending`; held for a string append at most
  std::string pending;
  std::atomic<bool> hasPending{false};

  std::string installId, version;  // set before any appending thread runs
  std::function<void()> listener;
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

int OpenRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); }

std::uint64_t FileSize(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Reads [from, end of file) of `path`; empty when the file is missing.
bool ReadFrom(const std::string& path, std::uint64_t from, std::string& out) {
  out.clear();
  int fd = OpenRead(path);
  if (fd < 0) return errno == ENOENT;
  const std::uint64_t size = FileSize(fd);
  if (size > from) {
    out.resize(size - from);
    std::size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(from + got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Replaces the file by its bytes from `from` on: a new file is written beside it and renamed over
// it, so a crash leaves either the old file or the new one. Caller holds the file lock.
bool RewriteLocked(std::uint64_t from) {
  OutboxState& s = S();
  std::string rest;
  if (!ReadFrom(s.path, from, rest)) return false;
  const std::string tmp = s.path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Said once: delivery tries again after every batch, and the delivered lines are skipped anyway.
  auto warn = [&s](const std::string& text) {
    if (!s.rewriteWarned) Log::Warning(text);
    s.rewriteWarned = true;
  };
  if (fd < 0) {
    warn("analytics outbox: cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  const bool ok = WriteAll(fd, rest) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), s.path.c_str()) != 0) {
    warn("analytics outbox: cannot replace " + s.path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  const std::string dir = std::filesystem::path(s.path).parent_path().string();
  if (int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  s.base += from;
  s.delivered = std::max(s.delivered, s.base);
  s.tailChecked = false;
  return true;
}

// Past the cap the oldest lines go (delivered ones first) until the file is back under 95% of it,
// so that a full outbox is not rewritten for every new line.
void TrimLocked(std::uint64_t size) {
  OutboxState& s = S();
  if (size <= s.cap) return;
  std::string text;
  if (!ReadFrom(s.path, 0, text)) return;
  const std::uint64_t target = s.cap / 20 * 19;
  const std::uint64_t done = std::min<std::uint64_t>(s.delivered - s.base, text.size());
  std::uint64_t cut = std::max<std::uint64_t>(done, text.size() > target ? text.size() - target : 0);
  cut = std::min<std::uint64_t>(cut, text.size());
  if (cut > 0 && text[cut - 1] != '\n') {
    const std::size_t nl = text.find('\n', cut);
    cut = nl == std::string::npos ? text.size() : nl + 1;
  }
  std::size_t dropped = 0;
  for (std::uint64_t at = done; at < cut; ++at) dropped += text[at] == '\n';
  if (!RewriteLocked(cut)) return;
  if (!s.capWarned && dropped > 0) {
    s.capWarned = true;
    Log::Warning("analytics outbox: " + s.path + " passed its cap of " + std::to_string(s.cap) + " bytes; the " +
                 std::to_string(dropped) + " oldest events were dropped");
  }
}

// Writes what waits in memory, in one write. Caller holds the file lock.
bool DrainLocked() {
  OutboxState& s = S();
  std::string data;
  {
    std::lock_guard<std::mutex> lock(s.pendingMutex);
    data.swap(s.pending);
    s.hasPending = false;
  }
  if (data.empty()) return true;
  if (s.path.empty()) {
    WarnOnce("no outbox file is configured");
    return false;
  }
  int fd = ::open(s.path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    WarnOnce("cannot open " + s.path + ": " + std::strerror(errno));
    return false;
  }
  if (!s.tailChecked) {
    // A line cut short by a crash must not swallow the next one.
    const std::uint64_t size = FileSize(fd);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last != '\n') data.insert(0, 1, '\n');
    s.tailChecked = true;
  }
  // One write keeps every line whole even if the process dies halfway.
  ssize_t written = ::write(fd, data.data(), data.size());
  int writeErrno = errno;
  const std::uint64_t size = FileSize(fd);
  ::close(fd);
  if (written != static_cast<ssize_t>(data.size())) {
    WarnOnce("cannot write " + s.path + ": " + (written < 0 ? std::strerror(writeErrno) : "short write"));
    return false;
  }
  TrimLocked(size);
  return true;
}

// Holds the file lock; on release it writes lines that arrived meanwhile, so none is left behind.
class FileLock {
 public:
  FileLock() : lock_(S().file) {}
  explicit FileLock(std::try_to_lock_t) : lock_(S().file, std::try_to_lock) {}
  ~FileLock() {
    if (!lock_.owns_lock()) return;
    for (;;) {
      DrainLocked();
      lock_.unlock();
      if (!S().hasPending || !lock_.try_lock()) return;
    }
  }
  bool Owns() const { return lock_.owns_lock(); }
  bool DrainNow() { return DrainLocked(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

std::string Hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xf];
  }
  return out;
}

// An id made from a line's bytes: the same line gets the same id every time it is sent.
std::string IdFromBytes(std::string_view line) {
  unsigned char bytes[16];
  for (int half = 0; half < 2; ++half) {
    std::uint64_t h = half ? 0x84222325cbf29ce4ULL : 0xcbf29ce484222325ULL;
    for (unsigned char c : line) h = (h ^ c) * 0x100000001b3ULL;
    for (int i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<unsigned char>(h >> (8 * i));
  }
  return Hex(bytes, 16);
}

std::string Stamped(std::string_view line) {
  const OutboxState& s = S();
  if (line.empty() || line.front() != '{') return std::string(line);
  std::string out = "{\"id\":\"" + AnalyticsOutbox::NewId() + "\"";
  if (!s.installId.empty()) out += ",\"install\":" + nlohmann::json(s.installId).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!s.version.empty()) out += ",\"version\":" + nlohmann::json(s.version).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string_view rest = line.substr(1);
  if (!rest.empty() && rest.front() != '}') out += ',';
  out += rest;
  return out;
}

}  // namespace

void AnalyticsOutbox::SetPath(std::string path) {
  FileLock lock;
  OutboxState& s = S();
  s.path = std::move(path);
  s.warned = s.capWarned = s.rewriteWarned = s.tailChecked = false;
  s.base = s.delivered = 0;
  s.cap = kDefaultCapBytes;
}

const std::string& AnalyticsOutbox::Path() { return S().path; }

void AnalyticsOutbox::SetStamp(std::string installId, std::string version) {
  S().installId = std::move(installId);
  S().version = std::move(version);
}

void AnalyticsOutbox::SetCapBytes(std::uint64_t bytes) {
  FileLock lock;
  OutboxState& s = S();
  s.cap = bytes;
  if (s.path.empty()) return;
  int fd = OpenRead(s.path);
  if (fd < 0) return;
  const std::uint64_t size = FileSize(fd);
  ::close(fd);
  TrimLocked(size);
}

void AnalyticsOutbox::SetAppendListener(std::function<void()> listener) { S().listener = std::move(listener); }

bool AnalyticsOutbox::Append(std::string_view line) {
  OutboxState& s = S();
  if (s.path.empty()) {
    FileLock lock;
    WarnOnce("no outbox file is configured");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(s.pendingMutex);
    s.pending += Stamped(line);
    s.pending += '\n';
    s.hasPending = true;
  }
  bool ok = true;
  {
    // Busy means the delivery is rewriting the file; it writes this line when it is done.
    FileLock lock(std::try_to_lock);
    if (lock.Owns()) ok = lock.DrainNow();
  }
  if (s.listener) s.listener();
  return ok;
}

std::string AnalyticsOutbox::NewId() {
  unsigned char bytes[16];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  return Hex(bytes, sizeof bytes);
}

OutboxBatch AnalyticsOutbox::ReadBatch(std::size_t maxEvents, std::size_t maxBytes) {
  FileLock lock;
  OutboxState& s = S();
  OutboxBatch batch;
  s.delivered = std::max(s.delivered, s.base);
  batch.end = s.delivered;
  if (s.path.empty()) return batch;
  int fd = OpenRead(s.path);
  if (fd < 0) return batch;
  const std::uint64_t size = FileSize(fd);
  const std::uint64_t start = s.delivered - s.base;
  std::string text;
  // Enough for the batch; a single line longer than that is read whole.
  std::uint64_t want = std::min<std::uint64_t>(size > start ? size - start : 0, maxBytes + 1);
  for (;;) {
    const std::size_t had = text.size();
    text.resize(want);
    ssize_t n = want > had ? ::pread(fd, text.data() + had, want - had, static_cast<off_t>(start + had)) : 0;
    text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n <= 0 || text.find('\n') != std::string::npos || start + text.size() >= size) break;
    want = std::min<std::uint64_t>(size - start, text.size() * 2);
  }
  ::close(fd);

  std::size_t at = 0;
  while (batch.events < maxEvents) {
    const std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;  // not finished yet, or cut short by a crash
    const std::string_view line(text.data() + at, nl - at);
    if (batch.events > 0 && batch.body.size() + line.size() + 1 > maxBytes) break;
    at = nl + 1;
    if (line.empty()) continue;
    auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!parsed.is_object()) {
      ++batch.damaged;
      continue;
    }
    if (auto id = parsed.find("id"); id != parsed.end() && id->is_string() && !id->get<std::string>().empty()) {
      batch.body.append(line);
    } else {
      nlohmann::ordered_json withId;
      withId["id"] = IdFromBytes(line);
      for (auto& [key, value] : parsed.items())
        if (key != "id") withId[key] = value;
      batch.body += withId.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    batch.body += '\n';
    ++batch.events;
  }
  batch.end = s.delivered + at;
  return batch;
}

void AnalyticsOutbox::MarkDelivered(std::uint64_t end) {
  FileLock lock;
  S().delivered = std::max(S().delivered, end);
}

bool AnalyticsOutbox::Compact(std::uint64_t minBytes) {
  FileLock lock;
  OutboxState& s = S();
  if (s.path.empty() || s.delivered <= s.base) return true;
  const std::uint64_t done = s.delivered - s.base;
  std::uint64_t size = 0;
  if (int fd = OpenRead(s.path); fd >= 0) {
    size = FileSize(fd);
    ::close(fd);
  }
  if (done < minBytes && done < size) return true;
  return RewriteLocked(std::min(done, size));
}

OutboxStatus AnalyticsOutbox::Status() {
  FileLock lock;
  OutboxState& s = S();
  OutboxStatus status;
  std::string text;
  if (s.path.empty() || !ReadFrom(s.path, std::max(s.delivered, s.base) - s.base, text)) return status;
  status.bytes = text.size();
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    if (nl == at) continue;
    ++status.events;
    if (status.oldestTicks) continue;
    auto line = nlohmann::json::parse(std::string_view(text).substr(at, nl - at), nullptr, false);
    if (line.is_object() && line.contains("at") && line["at"].is_number_integer())
      status.oldestTicks = line["at"].get<std::int64_t>();
  }
  return status;
}

bool AnalyticsOutbox::Clear() {
  FileLock lock;
  OutboxState& s = S();
  if (s.path.empty()) return false;
  int fd = OpenRead(s.path);
  if (fd < 0) return errno == ENOENT;
  const std::uint64_t size = FileSize(fd);
  ::close(fd);
  return RewriteLocked(size);
}

}  // namespace engine
