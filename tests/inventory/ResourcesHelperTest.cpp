// Icons are looked up once per path; a miss is remembered only while the assets stay the same.
#include "inventory/ResourcesHelper.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/visual/Sprite.h"
#include "ui/hud/IconSprites.h"

namespace {

TEST(ResourcesHelperTest, MissForgottenOnceAssetsChangeAndHitsKept) {
  engine::Assets::Clear();
  ResourcesHelper::ClearCaches();
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::Wood), nullptr) << "no loader yet";
  IconSprites::Install();  // a later test (or the game) installs the icons
  ResourcesHelper::SpritePtr wood = ResourcesHelper::GetResourceSprite(ResourceType::Wood);
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(ResourcesHelper::GetResourceSprite(ResourceType::Wood), wood) << "a hit is kept";
  engine::Assets::Clear();
}

}  // namespace
