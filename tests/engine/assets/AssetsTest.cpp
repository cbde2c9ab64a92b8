/*
 * Checks loading by path without extension, the reuse of loaded assets and the limits of the root,
 * against a temporary folder. Assets keeps its root and contents in static state, so the fixture
 * points it at that folder before a test and restores it afterwards.
 */
#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunProgram.h"

using engine::Assets;

namespace {
struct Config {
  std::string text;
};
}  // namespace

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot = Assets::Root();
    std::filesystem::create_directories(dir.File("Configs/Weapons"));
    WriteFile(dir.File("Configs/Weapons/Axe_1.json"), "{\"level\":1}");
    // Lies one level above the root, so "../secret" names a file that exists and a refusal cannot
    // be put down to a missing file.
    WriteFile(dir.File("secret.json"), "{}");
    Assets::SetRoot(dir.File("Configs"));
  }
  void TearDown() override {
    Assets::Clear();
    Assets::SetRoot(previousRoot);
  }
  TempDir dir;
  std::string previousRoot;
};

TEST_F(AssetsTest, LoaderBuildsOnceAndRegisteredAssetsWin) {
  int built = 0;
  // Counts successful builds only; a missing file returns null before the counter.
  Assets::RegisterLoader<Config>([&](const std::string& path) -> std::shared_ptr<const Config> {
    auto text = Assets::ReadText(path);
    if (!text) return nullptr;
    ++built;
    return std::make_shared<Config>(Config{*text});
  });
  auto a = Assets::Load<Config>("Weapons/Axe_1");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "{\"level\":1}");
  // Compares pointers: the second load must hand back the same object, and built stays at 1.
  EXPECT_EQ(Assets::Load<Config>("Weapons/Axe_1"), a);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Assets::Load<Config>("Weapons/Axe_9"), nullptr);
  Assets::Register<Config>("Weapons/Pick_1", std::make_shared<Config>(Config{"code"}));
  EXPECT_EQ(Assets::Load<Config>("Weapons/Pick_1")->text, "code");
  EXPECT_EQ(Assets::Load<int>("Weapons/Pick_1"), nullptr);  // another kind under the same path
}

TEST_F(AssetsTest, PathsCannotClimbOutOfTheRoot) {
  EXPECT_FALSE(Assets::ReadText("../secret"));
  EXPECT_FALSE(Assets::ReadText(dir.File("secret")));
  // The counterpart to the refusals: reading does work for a path inside the root.
  EXPECT_TRUE(Assets::ReadText("Weapons/Axe_1"));
}
