#include "engine/assets/Assets.h"

#include <fstream>
#include <sstream>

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
  std::ifstream in(RootPath() + "/" + path + extension, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Assets::Clear() {
  Table().clear();
  Loaders().clear();
  ++GenerationCounter();
}

}  // namespace engine
