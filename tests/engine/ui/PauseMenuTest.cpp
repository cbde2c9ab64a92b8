// Where the pause menu puts its items, how Escape moves through it, and the interface scale.
#include "engine/ui/PauseMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/visual/InterfaceScale.h"

using namespace engine;

// Each page is laid out on each screen at each scale, so a pair such as 640x360 at 4 checks that a
// scale too big for the screen still gives a layout that fits.
TEST(PauseMenu, EveryItemFitsOnTheScreenAndNoneOverlapsAnother) {
  const glm::vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 600}, {640, 360}, {3840, 2160}};
  for (PauseMenu::Page page : {PauseMenu::Page::Main, PauseMenu::Page::Settings})
    for (const glm::vec2& screen : screens)
      for (float scale : {0.5f, 1.0f, 2.0f, 4.0f}) {
        SCOPED_TRACE(testing::Message() << (page == PauseMenu::Page::Main ? "menu " : "settings ") << screen.x << "x"
                                        << screen.y << " at " << scale);
        const auto items = PauseMenu::Layout(page, screen, scale);
        // Stops at a wrong count, because an empty list would pass the loops below without
        // checking anything.
        ASSERT_EQ(items.size(), page == PauseMenu::Page::Main ? 3u : 9u);
        for (std::size_t a = 0; a < items.size(); ++a) {
          const auto& i = items[a];
          EXPECT_GE(i.labelX, 0.0f) << i.id << "'s name is on the screen";
          // The name starts at or left of the box. The box from min to max is what the overlap
          // check compares, so the name's own width is not covered by it.
          EXPECT_LE(i.labelX, i.min.x) << i.id;
          EXPECT_GE(i.min.y, 0.0f) << i.id;
          EXPECT_LE(i.max.x, screen.x) << i.id;
          EXPECT_LE(i.max.y, screen.y) << i.id;
          EXPECT_GT(i.max.y - i.min.y, 10.0f) << i.id << " can be hit";
          for (std::size_t b = a + 1; b < items.size(); ++b) {
            const auto& j = items[b];
            // Two boxes are apart when one ends before the other begins on either axis. Equal
            // edges count as apart, so items may touch.
            const bool apart = i.max.x <= j.min.x || j.max.x <= i.min.x || i.max.y <= j.min.y || j.max.y <= i.min.y;
            EXPECT_TRUE(apart) << i.id << " and " << j.id;
          }
        }
      }
  // The loop above would also pass if the scale were ignored. Here 1920x1080 has room to spare, so
  // doubling the scale must nearly double the first button's width; 1.9 leaves some slack for
  // rounding.
  EXPECT_GT(PauseMenu::Layout(PauseMenu::Page::Main, {1920, 1080}, 2.0f)[0].max.x -
                PauseMenu::Layout(PauseMenu::Page::Main, {1920, 1080}, 2.0f)[0].min.x,
            1.9f * (PauseMenu::Layout(PauseMenu::Page::Main, {1920, 1080}, 1.0f)[0].max.x -
                    PauseMenu::Layout(PauseMenu::Page::Main, {1920, 1080}, 1.0f)[0].min.x))
      << "a larger interface scale draws larger buttons where they fit";
}

TEST(PauseMenu, EscapeOpensStepsBackFromSettingsAndResumes) {
  PauseMenu menu;
  // The first Escape opens a closed menu and gives the game nothing to act on. Only the second one
  // reports Resume and closes it.
  EXPECT_EQ(menu.Escape(), PauseMenu::Choice::None);
  EXPECT_EQ(menu.CurrentPage(), PauseMenu::Page::Main);
  EXPECT_EQ(menu.Escape(), PauseMenu::Choice::Resume);
  EXPECT_FALSE(menu.IsOpen());
  // Settings is opened straight from the closed state, and Escape still steps back to the main
  // page rather than closing.
  menu.OpenSettings();
  EXPECT_EQ(menu.Escape(), PauseMenu::Choice::SettingsDone) << "leaving the page keeps its changes";
  EXPECT_EQ(menu.CurrentPage(), PauseMenu::Page::Main);
}

TEST(InterfaceScale, TheDisplaysDpiTimesTheSettingWithinBounds) {
  struct Case {
    float dpi, setting, factor;
  };
  // A dpi of 96 counts as 1, so 144 with a setting of 1.5 gives 1.5 * 1.5 = 2.25. A zero, negative
  // or NaN dpi is taken as 96. An infinite setting falls back to 1, while a finite 100 is held at
  // kLargest.
  const Case cases[] = {
      {96, 1, 1},   {192, 1, 2},  {144, 1.5f, 2.25f}, {0, 1.25f, 1.25f},  {-1, 1, 1},
      {96, 100, InterfaceScale::kLargest}, {96, 0.01f, InterfaceScale::kSmallest},
      {std::numeric_limits<float>::quiet_NaN(), 1, 1}, {96, std::numeric_limits<float>::infinity(), 1},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(InterfaceScale::From(c.dpi, c.setting), c.factor) << c.dpi << " " << c.setting;
  InterfaceScale::SetFactor(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(InterfaceScale::Factor(), 1.0f);
  // The factor is static and outlives the test, so it is left at 1 for whatever runs next.
  InterfaceScale::SetFactor(1.0f);
}
