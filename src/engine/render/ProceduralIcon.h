// Icons for sprites without pixels: a vector picture made into pixels, or, for a bare name, a
// coloured rounded square with the initial.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/visual/Color.h"
#include "engine/visual/VectorIcon.h"

namespace engine {

class ProceduralIcon {
 public:
  /// The square's colour: the same name always gives the same colour.
  static Color ColorFor(const std::string& name);
  /// The letter shown: the first letter or digit of the name's last path part, upper case ('?' if none).
  static char InitialOf(const std::string& name);
  /// RGBA bytes of a `size` x `size` icon, rows top first; outside the square is transparent.
  static std::vector<std::uint8_t> Pixels(const std::string& name, int size = 64);
  /// RGBA bytes of `icon` drawn `size` x `size` (smoothed edges), rows top first; transparent around it.
  static std::vector<std::uint8_t> Pixels(const VectorIcon& icon, int size = 64);
};

}  // namespace engine
