// scripts/collector.py run in a child process on a free local port (tests only).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

class TestCollector {
 public:
  /// Starts the collector keeping its events in `db`, with its further options `args`
  /// ("--fail", "2", ...); waits until it listens.
  explicit TestCollector(std::string db, const std::vector<std::string>& args = {});
  /// Stops it (SIGTERM, then SIGKILL).
  ~TestCollector();
  TestCollector(const TestCollector&) = delete;
  TestCollector& operator=(const TestCollector&) = delete;

  int Port() const { return port_; }
  /// http://127.0.0.1:PORT/events
  std::string Url() const;
  /// What the collector has received (collector.py --dump): events, ids, connections, requests...
  nlohmann::json Dump() const;
  void Stop();

 private:
  std::string db_;
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// What a collector database holds, read without a running collector.
nlohmann::json DumpCollector(const std::string& db);
