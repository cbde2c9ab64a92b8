/*
 * Runs the Python event collector as a child process and reads back what it stored. The
 * constructor forks, then polls for the file in which the child reports its port, so a constructed
 * object has a usable address. Stop ends and reaps the child, and the destructor relies on it.
 * Dumps come from a separate run of the script on the database, so they need no live collector.
 */
#include "support/Collector.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

const std::string kScript = std::string(HEXPLANET_SOURCE_DIR) + "/scripts/collector.py";

}  // namespace

TestCollector::TestCollector(std::string db, const std::vector<std::string>& args) : db_(std::move(db)) {
  const std::string portFile = dir_.File("port");
  std::vector<std::string> words = {"python3", kScript, "--db", db_, "--port", "0", "--port-file", portFile};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers refer to the strings inside `words`, so they are taken only after its last
  // insertion, which could have moved them.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (!std::freopen(dir_.File("out").c_str(), "w", stdout)) std::_Exit(127);
    ::execvp("python3", argv.data());
    std::_Exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // ReadFile gives an empty string for a missing file too, so one test covers both "not there
    // yet" and "still empty".
    const std::string text = ReadFile(portFile);
    if (!text.empty()) {
      port_ = std::stoi(text);
      return;
    }
    int status = 0;
    // A child that ended early stops the wait at once instead of using up the 20 seconds. It is
    // reaped here, so its pid is forgotten.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the collector did not start");
}

TestCollector::~TestCollector() { Stop(); }

// Can be called again: once the child is reaped pid_ is -1 and the call returns at once. SIGTERM
// is given 300 polls of 10 ms, about 3 s, before SIGKILL.
void TestCollector::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string TestCollector::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }

nlohmann::json TestCollector::Dump() const { return DumpCollector(db_); }

nlohmann::json DumpCollector(const std::string& db) {
  // RunProgramAt uses execv, which does not search PATH, hence the full path to the interpreter.
  ProgramResult r = RunProgramAt("/usr/bin/python3", {kScript, "--db", db, "--dump"});
  if (r.status != 0) throw std::runtime_error("collector --dump failed: " + r.err);
  return nlohmann::json::parse(r.out);
}
