// The assets registry: resource paths ("Configs/Weapons/Axe_2", "Sprites/Resources/Wood") to
// configurations, sprites and templates, filled from the assets folder and from code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace engine {

class Assets {
 public:
  /// Folder that text assets are read from: `<root>/<path>.json`.
  static void SetRoot(std::string root);
  static const std::string& Root();

  /// Registers an asset of kind T under `path` (replaces an earlier one of the same kind).
  template <class T>
  static void Register(const std::string& path, std::shared_ptr<const T> asset) {
    Table()[Key(path, typeid(T))] = std::move(asset);
    ++GenerationCounter();
  }

  /// Builds assets of kind T on demand from their path (e.g. by parsing `ReadText(path)`).
  template <class T>
  static void RegisterLoader(std::function<std::shared_ptr<const T>(const std::string& path)> loader) {
    Loaders()[std::type_index(typeid(T))] = [loader](const std::string& path) -> std::shared_ptr<const void> {
      return loader(path);
    };
    ++GenerationCounter();
  }

  /// The asset of kind T under `path`, or nullptr when there is none.
  template <class T>
  static std::shared_ptr<const T> Load(const std::string& path) {
    const std::string key = Key(path, typeid(T));
    auto& table = Table();
    if (auto it = table.find(key); it != table.end()) return std::static_pointer_cast<const T>(it->second);
    auto loader = Loaders().find(std::type_index(typeid(T)));
    if (loader == Loaders().end()) return nullptr;
    std::shared_ptr<const void> built = loader->second(path);
    if (built) table[key] = built;
    return std::static_pointer_cast<const T>(built);
  }

  /// The text of `<root>/<path><extension>`, or nothing when the file is missing. Paths that
  /// climb out of the root are refused.
  static std::optional<std::string> ReadText(const std::string& path, const std::string& extension = ".json");

  /// Forgets every asset and loader (tests, level changes).
  static void Clear();

  /// Changes whenever the registry may answer a path differently (root, assets, loaders, Clear),
  /// so callers that remember answers, misses included, know to forget them.
  static unsigned long Generation() { return GenerationCounter(); }

 private:
  static std::string Key(const std::string& path, const std::type_info& type) {
    return std::string(type.name()) + '|' + path;
  }
  static unsigned long& GenerationCounter();
  static std::unordered_map<std::string, std::shared_ptr<const void>>& Table();
  static std::unordered_map<std::type_index, std::function<std::shared_ptr<const void>(const std::string&)>>& Loaders();
};

}  // namespace engine
