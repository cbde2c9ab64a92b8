// The pictures of the resource kinds and tools, drawn into pixels: none alike in silhouette or colour.
#include "ui/hud/IconArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/render/ProceduralIcon.h"
#include "inventory/ResourcesHelper.h"
#include "ui/hud/IconSprites.h"

namespace {

// Side of the square each picture is drawn into, giving 48 * 48 = 2304 pixels; masks can be
// compared index by index because they all share it.
constexpr int kSize = 48;

struct Drawn {
  std::string name;
  std::vector<bool> mask;  // opaque pixels
  float r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
};

// Reduces a picture to its silhouette and mean colour, reading four bytes per pixel with alpha
// last. Pixels with alpha below 128 are left out of both, so faint edges don't shift the mean.
Drawn Draw(const std::string& name, const engine::VectorIcon& art) {
  const std::vector<std::uint8_t> px = engine::ProceduralIcon::Pixels(art, kSize);
  Drawn d{name, std::vector<bool>(kSize * kSize)};
  int opaque = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    if (px[i * 4 + 3] < 128) continue;
    d.mask[i] = true;
    ++opaque;
    d.r += px[i * 4] / 255.0f;
    d.g += px[i * 4 + 1] / 255.0f;
    d.b += px[i * 4 + 2] / 255.0f;
  }
  // The commas put all three divisions under the one condition, so an empty picture keeps a zero
  // colour instead of dividing by zero.
  if (opaque) d.r /= opaque, d.g /= opaque, d.b /= opaque;
  return d;
}

// With 600 and 500 opaque pixels, 400 of them shared, the union is 700 and the result about 0.57.
// Two empty masks give 1, so they count as identical.
float Overlap(const Drawn& a, const Drawn& b) {
  int both = 0, either = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    both += a.mask[i] && b.mask[i];
    either += a.mask[i] || b.mask[i];
  }
  return either ? static_cast<float>(both) / either : 1.0f;
}

}  // namespace

TEST(IconArt, EveryKindAndToolHasASilhouetteAndAColourOfItsOwn) {
  std::vector<Drawn> drawn;
  for (ResourceType type : kAllResourceTypes) drawn.push_back(Draw(IconArt::Title(type), *IconArt::Of(type)));
  for (WeaponType type : kAllWeaponTypes) drawn.push_back(Draw(IconArt::Title(type), *IconArt::Of(type)));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    int opaque = 0;
    for (bool o : drawn[i].mask) opaque += o;
    EXPECT_GT(opaque, kSize * kSize / 8) << drawn[i].name << " fills a good part of its square";
    // Starting at i + 1 compares each pair once, tools against resources included.
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn &a = drawn[i], &b = drawn[j];
      // Intersection over union of the opaque pixels: shapes that differ stay well under 1.
      EXPECT_LT(Overlap(a, b), 0.75f) << a.name << " and " << b.name << " have the same outline";
      // Straight-line distance between mean colours with channels from 0 to 1: a difference of 0.1
      // in two channels gives about 0.14 and fails.
      const float colour = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
      EXPECT_GT(colour, 0.18f) << a.name << " and " << b.name << " have the same colour";
    }
  }
}

TEST(IconArt, SpritesCarryTheirPictureAndNameAndAToolLooksTheSameAtEveryLevel) {
  engine::Assets::Clear();
  ResourcesHelper::ClearCaches();
  IconSprites::Install();
  const auto gem = ResourcesHelper::GetResourceSprite(ResourceType::BlueGem);
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->title, "Blue gem");
  // Compares pointers, so the sprite must refer to the very same picture, not an equal copy.
  EXPECT_EQ(gem->art, IconArt::Of(ResourceType::BlueGem));
  for (WeaponType type : kAllWeaponTypes)
    for (int level = 1; level <= 4; ++level) {
      const auto tool = ResourcesHelper::GetWeaponSprite(type, level);
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->art, IconArt::Of(type)) << WeaponTypeName(type) << " level " << level;
      EXPECT_EQ(tool->title, WeaponTypeName(type));
    }
  // Paths of no kind keep the lettered square.
  EXPECT_EQ(engine::Assets::Load<engine::Sprite>("Sprites/Other/Thing")->art, nullptr);
  engine::Assets::Clear();
  ResourcesHelper::ClearCaches();
}
