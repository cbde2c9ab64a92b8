/*
 * Checks the icon made up from a sprite's name: which letter it shows, and the RGBA bytes drawn
 * for a 64-pixel square.
 */
#include "engine/render/ProceduralIcon.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(ProceduralIcon, InitialIsTheFirstLetterOfTheLastPathPart) {
  // "_2axe" gives '2' because the underscore is passed over and a digit counts; "a/b/" ends in an
  // empty part, so it falls back to '?'.
  const std::pair<std::string, char> cases[] = {
      {"Sprites/Resources/Wood", 'W'}, {"blueGem", 'B'}, {"Sprites/Weapons/_2axe", '2'}, {"", '?'}, {"a/b/", '?'}};
  for (const auto& [name, initial] : cases) EXPECT_EQ(ProceduralIcon::InitialOf(name), initial) << name;
}

TEST(ProceduralIcon, ARoundedSquareInTheNamesColourWithAWhiteLetter) {
  const std::string name = "Sprites/Resources/Stone";
  const auto px = ProceduralIcon::Pixels(name, 64);
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  // Four bytes per pixel, row by row: (10, 32) starts at byte (32 * 64 + 10) * 4 = 8232.
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0) << "corners are transparent";
  EXPECT_EQ(at(63, 63)[3], 0);
  const Color c = ProceduralIcon::ColorFor(name);
  const std::uint8_t* fill = at(10, 32);  // left of the letter, inside the border
  EXPECT_EQ(fill[3], 255);
  EXPECT_NEAR(fill[0], c.r * 255, 2);
  EXPECT_NEAR(fill[1], c.g * 255, 2);
  int white = 0;
  for (int y = 16; y < 48; ++y)
    for (int x = 16; x < 48; ++x) white += at(x, y)[0] > 245 && at(x, y)[1] > 245 && at(x, y)[2] > 245;
  EXPECT_GT(white, 60) << "the letter";
  EXPECT_EQ(ProceduralIcon::Pixels(name, 64), px) << "the same name draws the same icon";
  EXPECT_FALSE(ProceduralIcon::ColorFor("Sprites/Resources/Wood") == c);
}
