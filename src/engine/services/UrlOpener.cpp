// Opening a web address with the system's handler.
#include "engine/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/log/Log.h"

// POSIX leaves this declaration to the program; it is passed on so the handler inherits our
// environment.
extern char** environ;

namespace engine {
namespace {
UrlOpener* g_current = nullptr;
}  // namespace

UrlOpener& UrlOpener::Current() {
  static SystemUrlOpener system;
  return g_current ? *g_current : system;
}

void UrlOpener::SetCurrent(UrlOpener* opener) { g_current = opener; }

bool UrlOpener::IsOpenableUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  for (char c : url) {
    // Unsigned, so bytes of 0x80 and above do not turn negative and fail the control character
    // test.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::string UrlOpener::EncodeQueryValue(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
        u == '_' || u == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      // High half first, then low: a space (0x20) becomes "%20". Multi-byte UTF-8 characters are
      // encoded byte by byte.
      out.push_back(hex[u >> 4]);
      out.push_back(hex[u & 0xf]);
    }
  }
  return out;
}

bool SystemUrlOpener::Open(const std::string& url) {
  // Clearing finished children on each call keeps them from piling up as zombies.
  ReapFinished();
  if (!IsOpenableUrl(url)) {
    Log::Warning("open url: refused an address that is not a plain http(s) address");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Standard output belongs to the program's summary line; keep the handler's chatter off it.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string argument = url;
  // The argument array takes mutable char pointers, hence the local string copies above.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so it goes to strerror directly. Success means
  // only that the child was started, not that a page opened.
  if (rc != 0) {
    Log::Warning(std::string("open url: cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void SystemUrlOpener::ReapFinished() {
  // With WNOHANG, waitpid gives 0 while the child still runs, which keeps it listed; a reaped
  // child (its pid) or an error (-1) removes it.
  std::erase_if(children_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Does not wait: a handler still running is left to itself.
SystemUrlOpener::~SystemUrlOpener() { ReapFinished(); }

}  // namespace engine
