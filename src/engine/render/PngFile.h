// Writes RGBA pixels (rows top first) to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class PngFile {
 public:
  /// False with a message when the pixels do not match the size or the file cannot be written.
  static bool Write(const std::string& path, const glm::ivec2& size, const std::vector<std::uint8_t>& rgba,
                    std::string& error);
};

}  // namespace engine
