// GL textures of sprites, made on first use (procedural icons for sprites without pixels).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/visual/Sprite.h"

namespace engine {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The texture showing `sprite` (0 for none). Needs a current context.
  unsigned Get(const std::shared_ptr<const Sprite>& sprite);
  /// Frees textures of sprites that are gone or were not drawn for a while.
  void EndFrame();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    unsigned texture = 0;
    std::int64_t lastUsed = 0;
  };
  std::unordered_map<const Sprite*, Entry> entries_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
