#include "engine/assets/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {
std::string& RootPath() {
  static std::string root = "assets";
  return root;
}
}  // namespace

void Assets::SetRoot(std::string root) {
  RootPath() = std::move(root);
  ++GenerationCounter();
}

unsigned long& Assets::GenerationCounter() {
  static unsigned long generation = 0;
  return generation;
}
const std::string& Assets::Root() { return RootPath(); }

std::unordered_map<std::string, std::shared_ptr<const void>>& Assets::Table() {
  static std::unordered_map<std::string, std::shared_ptr<const void>> table;
  return table;
}

std::unordered_map<std::type_index, std::function<std::shared_ptr<const void>(const std::string&)>>&
Assets::Loaders() {
  static std::unordered_map<std::type_index, std::function<std::shared_ptr<const void>(const std::string&)>> loaders;
  return loaders;
}

std::optional<std::string> Assets::ReadText(const std::string& path, const std::string& extension) {
  // Asset paths are names, not file system paths: no absolute paths, no climbing out.
  if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return std::nullopt;
  // Plain reads: no stream, so no C++ locale set up for a start that reads a few small files.
  const int fd = ::open((RootPath() + "/" + path + extension).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  const std::size_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  // One byte more than the file holds: the read that finds its end needs no bigger buffer.
  std::string text(size + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(text.size() * 2);
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a failed read ends the text where it is, as a stream would
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(have);
  return text;
}

void Assets::Clear() {
  Table().clear();
  Loaders().clear();
  ++GenerationCounter();
}

}  // namespace engine
