/*
 * Turns log calls into single escaped lines and hands them to the installed sinks. The level
 * functions all go through Log::Write, which drops text below the minimum level, builds "[level]
 * text" and passes the line on to the sinks. The minimum level and the sink list live in one
 * shared state, and the functions of Log take its mutex before touching them. The mutex is held
 * while sinks write, so a slow sink holds up the other threads that log. Sinks are shared
 * pointers, so the caller may keep one to read or remove later.
 */
#include "engine/log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// The mutex is recursive because a sink runs with it held and may call back into Log on the same
// thread; a plain mutex would deadlock there.
struct LogState {
  // Lines may come from a worker thread (analytics delivery) as well as the game's.
  std::recursive_mutex mutex;
  LogLevel minimum = LogLevel::Info;
  std::vector<std::shared_ptr<LogSink>> sinks;
};

// A function-local static is built on first use, so logging also works from the constructors of
// other static objects.
LogState& State() {
  static LogState state;
  return state;
}

// Control characters would let a logged text end the line and start a forged one (or drive the
// terminal); they are written as escapes instead.
void AppendEscaped(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps UTF-8 text unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
      continue;
    }
    switch (c) {
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        line += "\\x";
        // One hex digit for each half of the byte: 0x1b becomes \x1b.
        line += kHex[byte >> 4];
        line += kHex[byte & 0xf];
    }
  }
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return "info";
}

// Compares with the names from LogLevelName, so parsing and printing cannot drift apart. The match
// is case-sensitive, and `out` keeps its value on failure.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(level)) {
      out = level;
      return true;
    }
  }
  return false;
}

void MemoryLogSink::Write(LogLevel, const std::string& line) { lines_.push_back(line); }

bool MemoryLogSink::Contains(std::string_view line) const { return Count(line) > 0; }

int MemoryLogSink::Count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

int MemoryLogSink::CountStartingWith(std::string_view prefix) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [prefix](const std::string& l) {
    // substr stops at the end of a short line, so a line shorter than the prefix simply does not
    // match; an empty prefix matches every line.
    return std::string_view(l).substr(0, prefix.size()) == prefix;
  }));
}

void ConsoleLogSink::Write(LogLevel, const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

FileLogSink::FileLogSink(const std::string& path) {
  // Never through a link: the log goes into the data folder, not wherever a link points.
  // Non-blocking open: a pipe put there must not hang the game (it is refused below).
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    // With O_NOFOLLOW, open reports a link in the last path component as ELOOP, hence the plainer
    // text.
    openError_ = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return;
  }
  struct stat st;
  // The order matters: fdopen runs only after the descriptor has proved to be a regular file. Once
  // it succeeds, file_ owns the descriptor and fclose closes it; on failure it has to be closed by
  // hand.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(file_ = ::fdopen(fd, "a"))) {
    openError_ = "it is not a regular file";
    ::close(fd);
    file_ = nullptr;
    return;
  }
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  ::fchmod(fd, 0600);
}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel, const std::string& line) {
  if (!file_) return;
  std::fprintf(file_, "%s\n", line.c_str());
  // Flushed after each line, so lines already written do not sit in the stdio buffer if the
  // process dies.
  std::fflush(file_);
}

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  // Tested before any formatting, so a dropped line costs only the lock.
  if (level < state.minimum || state.sinks.empty()) return;
  std::string line;
  // 10 is the length of the longest prefix, "[warning] "; escapes may still make the string grow.
  line.reserve(text.size() + 10);
  line += '[';
  line += LogLevelName(level);
  line += "] ";
  AppendEscaped(line, text);
  // A sink may remove itself while writing; walk a snapshot.
  auto sinks = state.sinks;
  // The snapshot's shared pointers keep a sink alive even if it is removed during the walk. A sink
  // added meanwhile gets its first line with the next call.
  for (auto& sink : sinks)
    if (level >= sink->MinimumLevel()) sink->Write(level, line);
}

void Log::SetMinimumLevel(LogLevel level) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().minimum = level;
}
LogLevel Log::MinimumLevel() {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  return State().minimum;
}

// Must not be null, since Write calls through the stored pointers. A sink added twice receives
// each line twice.
void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

// Matches by pointer and removes every entry of that sink; one that is not installed is ignored.
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  auto& sinks = State().sinks;
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().sinks.clear();
}

// Sinks installed earlier stay in place and go on receiving lines beside this one.
ScopedMemoryLog::ScopedMemoryLog() : sink_(std::make_shared<MemoryLogSink>()) { Log::AddSink(sink_); }

ScopedMemoryLog::~ScopedMemoryLog() { Log::RemoveSink(sink_); }

}  // namespace engine
