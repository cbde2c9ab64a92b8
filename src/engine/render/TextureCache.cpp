// GL textures of sprites, made on first use (procedural icons for sprites without pixels).
#include "engine/render/TextureCache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/ProceduralIcon.h"

namespace engine {
namespace {

// Keeps one GL texture per sprite object, keyed by the sprite's address and held beside a weak
// reference, so an entry does not keep its sprite alive. Get uploads on a miss and stamps the
// entry with the current frame number. EndFrame advances that number and frees what is expired or
// idle; a sprite dropped for idleness is simply uploaded again at its next Get.
constexpr std::int64_t kIdleFrames = 600;
constexpr int kIconSize = 64;

unsigned Upload(const Sprite& sprite) {
  std::vector<std::uint8_t> generated;
  const std::uint8_t* data = sprite.pixels.data();
  int w = sprite.size.x, h = sprite.size.y;
  if (!sprite.HasPixels()) {
    generated = sprite.art ? ProceduralIcon::Pixels(*sprite.art, kIconSize) : ProceduralIcon::Pixels(sprite.name, kIconSize);
    data = generated.data();
    w = h = kIconSize;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The minifying filter reads mipmaps, so without these levels the texture would be incomplete
  // and not sample properly.
  glGenerateMipmap(GL_TEXTURE_2D);
  return tex;
}

}  // namespace

TextureCache::~TextureCache() {
  // Deleting textures needs a current context, so the cache has to be destroyed before its context
  // is.
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
}

unsigned TextureCache::Get(const std::shared_ptr<const Sprite>& sprite) {
  if (!sprite) return 0;
  auto it = entries_.find(sprite.get());
  // A sprite that died and was replaced at the same address must not reuse the old picture.
  if (it != entries_.end() && it->second.sprite.lock() != sprite) {
    glDeleteTextures(1, &it->second.texture);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) it = entries_.emplace(sprite.get(), Entry{sprite, Upload(*sprite), frame_}).first;
  it->second.lastUsed = frame_;
  return it->second.texture;
}

void TextureCache::EndFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A texture last used in frame 100 survives while frame_ is at most 700 and is freed when it
    // reaches 701.
    if (it->second.sprite.expired() || frame_ - it->second.lastUsed > kIdleFrames) {
      glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
