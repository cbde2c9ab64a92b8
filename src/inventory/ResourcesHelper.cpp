// Icons and small templates of resource and tool kinds, loaded once per path and kept for the run.
#include "inventory/ResourcesHelper.h"

#include <unordered_map>

#include "core/Constants.h"
#include "engine/assets/Assets.h"

namespace {

std::unordered_map<std::string, ResourcesHelper::SpritePtr>& cacheSprite() {
  static std::unordered_map<std::string, ResourcesHelper::SpritePtr> cache;
  return cache;
}

std::unordered_map<std::string, ResourcesHelper::PrefabPtr>& cachePrefab() {
  static std::unordered_map<std::string, ResourcesHelper::PrefabPtr> cache;
  return cache;
}

// A missing asset is cached as nullptr so its path is not tried again, until the registry
// changes (another assets folder, a loader installed later).
void ForgetIfAssetsChanged() {
  static unsigned long seen = engine::Assets::Generation();
  if (seen == engine::Assets::Generation()) return;
  seen = engine::Assets::Generation();
  cacheSprite().clear();
  cachePrefab().clear();
}

template <class T>
std::shared_ptr<const T> Lookup(std::unordered_map<std::string, std::shared_ptr<const T>>& cache,
                                const std::string& key, const std::string& path) {
  ForgetIfAssetsChanged();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto loaded = engine::Assets::Load<T>(path);
  cache.emplace(key, loaded);
  return loaded;
}

}  // namespace

std::string ResourcesHelper::WeaponKey(WeaponType type, int level) {
  return WeaponTypeName(type) + "_" + std::to_string(level);
}

ResourcesHelper::SpritePtr ResourcesHelper::GetResourceSprite(ResourceType type) {
  const std::string key = ResourceTypeName(type);
  return Lookup(cacheSprite(), key, Constants::Paths::RESOURCE_SPRITES + key);
}

ResourcesHelper::SpritePtr ResourcesHelper::GetWeaponSprite(WeaponType type, int level) {
  const std::string key = WeaponKey(type, level);
  return Lookup(cacheSprite(), key, Constants::Paths::WEAPON_SPRITES + key);
}

ResourcesHelper::PrefabPtr ResourcesHelper::GetResourcePrefab(ResourceType type) {
  const std::string key = ResourceTypeName(type);
  return Lookup(cachePrefab(), key, Constants::Paths::RESOURCE_PREFABS + key);
}

ResourcesHelper::PrefabPtr ResourcesHelper::GetWeaponPrefab(WeaponType type, int level) {
  const std::string key = WeaponKey(type, level);
  return Lookup(cachePrefab(), key, Constants::Paths::WEAPON_PREFABS + key);
}

void ResourcesHelper::ClearCaches() {
  cacheSprite().clear();
  cachePrefab().clear();
}
