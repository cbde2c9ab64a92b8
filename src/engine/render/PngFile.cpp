// Writes RGBA pixels (rows top first) to a PNG file.
#include "engine/render/PngFile.h"

#include <stb_image_write.h>

namespace engine {

bool PngFile::Write(const std::string& path, const glm::ivec2& size, const std::vector<std::uint8_t>& rgba,
                    std::string& error) {
  if (size.x <= 0 || size.y <= 0 ||
      rgba.size() != static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4) {
    error = "no frame to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace engine
