// An image for sprite renderers and interface images: a name, a size and optional own pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include <glm/vec2.hpp>

#include "engine/visual/Color.h"
#include "engine/visual/VectorIcon.h"

namespace engine {

struct Sprite {
  std::string name;
  glm::ivec2 size{0, 0};             // pixels
  std::vector<std::uint8_t> pixels;  // RGBA, 4 bytes a pixel, rows top first; empty when drawn from art
  Color tint = Color::White();       // multiplies whatever colour shows the sprite
  std::shared_ptr<const VectorIcon> art;  // drawn in place of pixels when set
  std::string title;                      // what a player calls it ("Blue gem"), shown on hover

  /// True when `pixels` holds exactly one RGBA entry per pixel of `size`.
  bool HasPixels() const {
    return size.x > 0 && size.y > 0 &&
           pixels.size() == static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4;
  }
};

}  // namespace engine
