// "progress" events as the scene's hidden tiles open.
#include "analytics/ProgressAnalytics.h"

#include <vector>

#include <gtest/gtest.h>

#include "analytics/AnalyticsFixture.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "analytics/FakeTile.h"
#include "engine/scene/Scene.h"

namespace {

// Checks that opening a watched tile sends a "progress" event whose level is the number of tiles
// open at that moment. Build fills a scene with both services, the tiles and the component that
// watches them. A test then opens a tile and reads the result from the log or the outbox.
class ProgressAnalyticsTest : public AnalyticsFixture {
 protected:
  void Build(int count, int open) {
    engine::Scene& scene = NewScene("Level_2");
    scene.Build([&] {
      engine::SceneObject* services = scene.CreateObject("Services");
      services->AddComponent<AnalyticsSenderService>();
      services->AddComponent<AnalyticsTimerService>();
      progress = scene.CreateObject("Progress")->AddComponent<ProgressAnalytics>();
      for (int i = 0; i < count; ++i) {
        auto* tile = scene.CreateObject("Hex_" + std::to_string(i))->AddComponent<FakeTile>();
        // The flag is set directly, not through Open(), so tiles that start open raise no event.
        tile->open = i < open;
        tiles.push_back(tile);
        progress->tiles.push_back(WatchedTile::Of(*tile));
      }
    });
    scene.Frame(0.0f);
  }

  ProgressAnalytics* progress = nullptr;
  std::vector<FakeTile*> tiles;
};

TEST_F(ProgressAnalyticsTest, OpeningAFourthOfSevenTilesSendsLevelFour) {
  // The total is in seconds: 74,040 / 60 = 1234 minutes, sent as "1,234".
  Store().SetString("AnalyticsTimerService.totalTime", "74,040.00");  // 1234 minutes
  Build(7, 3);
  // Tiles 0 to 2 start open. Tile 5 sets its flag before raising the event, so it counts itself:
  // level 4.
  tiles[5]->Open();
  EXPECT_TRUE(log->Contains("[info] <color=green>AnalyticsSenderService.Send</color> event: progress; payload: "
                            "{place_name=Level_2,level=4,time=1,234}"));
  auto lines = OutboxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["token"], "qmxwva");
  EXPECT_EQ(lines[0]["callbackParameters"].dump(), R"({"place_name":"Level_2","level":"4","time":"1,234"})");
  EXPECT_EQ(lines[1]["name"], "progress");
}

TEST_F(ProgressAnalyticsTest, DestroyedTilesStopCountingAndTheComponentLetsGoOfTheRest) {
  Build(3, 1);
  engine::Scene& scene = *engine::Scene::Active();
  scene.DestroyImmediate(&tiles[0]->Object());  // an open tile gone
  tiles[1]->Open();
  // Level is 1, not 2, because the destroyed tile no longer counts. The comma after the 1 keeps 10
  // or 12 from matching.
  EXPECT_EQ(LogLinesStartingWith("[info] <color=green>AnalyticsSenderService.Send</color> event: progress; payload: "
                                 "{place_name=Level_2,level=1,")
                .size(),
            1u);
  scene.DestroyImmediate(&progress->Object());
  EXPECT_TRUE(tiles[1]->OpenEvent.Empty());
  EXPECT_TRUE(tiles[2]->OpenEvent.Empty());
  tiles[2]->Open();
  EXPECT_EQ(LogLinesStartingWith("[info] <color=green>AnalyticsSenderService.Send</color> event: progress").size(), 1u);
}

}  // namespace
