// The debug log: three levels, any number of sinks (console, file, memory for tests).
#pragma once

#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

/// "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);
/// Parses "info" / "warning" / "error"; false when the text is none of them.
bool ParseLogLevel(std::string_view text, LogLevel& out);

class LogSink {
 public:
  virtual ~LogSink() = default;
  /// Receives one finished line such as "[info] text" (no newline).
  virtual void Write(LogLevel level, const std::string& line) = 0;
};

/// Keeps every line in memory so tests can assert on exact texts.
class MemoryLogSink : public LogSink {
 public:
  void Write(LogLevel level, const std::string& line) override;
  const std::vector<std::string>& Lines() const { return lines_; }
  /// True when some line equals `line` exactly ("[warning] text").
  bool Contains(std::string_view line) const;
  /// How many lines equal `line` exactly.
  int Count(std::string_view line) const;
  /// How many lines begin with `prefix`.
  int CountStartingWith(std::string_view prefix) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

/// Writes lines to standard error.
class ConsoleLogSink : public LogSink {
 public:
  void Write(LogLevel level, const std::string& line) override;
};

/// Appends lines to a file, never through a symbolic link; opening failure leaves the sink silent.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  void Write(LogLevel level, const std::string& line) override;
  bool IsOpen() const { return file_ != nullptr; }
  /// Why the file could not be opened ("" when it is open).
  const std::string& OpenError() const { return openError_; }

 private:
  std::FILE* file_ = nullptr;
  std::string openError_;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  /// Lines below `level` are dropped before they reach any sink.
  static void SetMinimumLevel(LogLevel level);
  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void ClearSinks();
};

/// Installs a memory sink for its lifetime (tests).
class ScopedMemoryLog {
 public:
  ScopedMemoryLog();
  ~ScopedMemoryLog();
  const MemoryLogSink& operator*() const { return *sink_; }
  const MemoryLogSink* operator->() const { return sink_.get(); }
  MemoryLogSink& sink() { return *sink_; }

 private:
  std::shared_ptr<MemoryLogSink> sink_;
};

}  // namespace engine
