// An offscreen colour and depth target: every frame is drawn here, then shown or read back.
#include "engine/render/Framebuffer.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>

namespace engine {

// Owns one framebuffer object with an RGBA8 colour and a 24-bit depth renderbuffer, all of the
// size kept in size_. Resize has to succeed before Bind or ReadPixels have anything to work on;
// Release empties the object again and serves the destructor, a change of size and a failed build
// alike. Deleting the GL names, in the destructor too, needs their OpenGL context to be current.
Framebuffer::~Framebuffer() { Release(); }

void Framebuffer::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  size_ = {0, 0};
}

bool Framebuffer::Resize(const glm::ivec2& size) {
  // After a failure fbo_ is 0, so the same size is tried again rather than taken as done.
  if (size == size_ && fbo_) return true;
  Release();
  // The old target is already gone here, so a zero or negative size leaves the object empty.
  if (size.x <= 0 || size.y <= 0) return false;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    Release();
    return false;
  }
  size_ = size;
  return true;
}

void Framebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_.x, size_.y);
}

std::vector<std::uint8_t> Framebuffer::ReadPixels() const {
  const std::size_t row = static_cast<std::size_t>(size_.x) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size_.y));
  if (bottomUp.empty()) return bottomUp;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's first row is the bottom one; images start at the top.
  std::vector<std::uint8_t> topDown(bottomUp.size());
  // With a height of 3, rows 0, 1 and 2 of the result come from GL rows 2, 1 and 0.
  for (int y = 0; y < size_.y; ++y)
    std::memcpy(&topDown[static_cast<std::size_t>(y) * row],
                &bottomUp[static_cast<std::size_t>(size_.y - 1 - y) * row], row);
  return topDown;
}

}  // namespace engine
