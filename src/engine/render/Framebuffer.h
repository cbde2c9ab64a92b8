// An offscreen colour and depth target: every frame is drawn here, then shown or read back.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  /// (Re)creates the attachments when the size changes; false when the driver refuses it.
  bool Resize(const glm::ivec2& size);
  void Bind() const;
  unsigned Id() const { return fbo_; }
  glm::ivec2 Size() const { return size_; }
  /// The colour attachment as RGBA bytes, rows top first.
  std::vector<std::uint8_t> ReadPixels() const;

 private:
  void Release();
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  glm::ivec2 size_{0, 0};
};

}  // namespace engine
