// What the parts of a level build share while it loads: the scene, the planet and its tiles.
#include "app/LevelContext.h"

#include <cctype>

#include "planet/Hexsphere.h"
#include "planet/Tile.h"

// Needs `planet` set before a section that names tiles is read. Fail does not return, so the lines
// after each check rely on what it checked.
Tile& LevelContext::TileAt(const LevelNode& node) const {
  if (!planet) node.Fail("there is no planet to hold tiles");
  const int count = static_cast<int>(planet->tiles.size());
  const int index = node.Int(0, count - 1);
  Tile* tile = planet->tiles[static_cast<std::size_t>(index)].Get();
  if (!tile) node.Fail("tile " + std::to_string(index) + " is gone");
  return *tile;
}

engine::Color LevelContext::ColorOf(const LevelNode& node) {
  const std::string text = node.Text();
  const bool shape = (text.size() == 7 || text.size() == 9) && text[0] == '#';
  bool digits = shape;
  // Checked before parsing because std::stoi alone would accept signs, spaces and half-read pairs
  // such as "3g".
  for (std::size_t i = 1; digits && i < text.size(); ++i) digits = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  if (!digits) node.Fail("expected a colour such as \"#3a7d44\", found \"" + text + "\"");
  // "#3a7d44" gives red 0x3a = 58, so 58 / 255 = about 0.23; without a fourth pair alpha is 1.
  auto channel = [&](std::size_t at) { return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f; };
  return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
}
