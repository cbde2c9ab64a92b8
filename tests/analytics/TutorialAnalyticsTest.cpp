// The tutorial steps of a new player, across restarts of the game.
#include "analytics/TutorialAnalytics.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/AnalyticsFixture.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "analytics/FakeTile.h"
#include "engine/scene/Scene.h"
#include "inventory/Inventory.h"

namespace {

class FakePlayer : public engine::Component {
 public:
  Inventory inventory;
};

/// Records what reaches the senders, and a probe taken at that moment.
class SpySender : public AnalyticsSender {
 public:
  void Send(const std::string& nameEvent, const AnalyticsPayload& payload) override {
    std::string text = nameEvent + AnalyticsSenderService::PayloadText(payload);
    if (probe) text.append(" ").append(probe());
    sent.push_back(text);
  }
  std::vector<std::string> sent;
  std::function<std::string()> probe;
};

class TutorialAnalyticsTest : public AnalyticsFixture {
 protected:
  /// Starts the game with the player's stored wood and planks; hands the player over as the
  /// game manager does at the end of its start.
  void Launch(int wood = 0, int planks = 0) {
    engine::Scene& scene = NewScene("Level_1");
    AnalyticsSenderService* service = nullptr;
    scene.Build([&] {
      service = scene.CreateObject("Services")->AddComponent<AnalyticsSenderService>();
      first = scene.CreateObject("Hex_first")->AddComponent<FakeTile>();
      climber = scene.CreateObject("Hex_climber")->AddComponent<FakeTile>();
      player = scene.CreateObject("Player")->AddComponent<FakePlayer>();
      tutorial = scene.CreateObject("Tutorial")->AddComponent<TutorialAnalytics>();
      tutorial->firstOpenTile = WatchedTile::Of(*first);
      tutorial->climberTile = WatchedTile::Of(*climber);
    });
    // The service fills its own sender list when it is created; swap in the spy afterwards.
    service->analyticsSenders.clear();
    spy = new SpySender;
    service->analyticsSenders.emplace_back(spy);
    scene.Frame(0.0f);
    player->inventory.AddResourceByType(ResourceType::Wood, wood);
    player->inventory.AddResourceByType(ResourceType::Plank, planks);
    tutorial->InitTutorialAnalytics(player->inventory, player->LifeToken());
  }
  ObservableValue<int>& Wood() { return player->inventory.GetResourcesByType(ResourceType::Wood); }
  ObservableValue<int>& Planks() { return player->inventory.GetResourcesByType(ResourceType::Plank); }

  SpySender* spy = nullptr;
  FakeTile* first = nullptr;
  FakeTile* climber = nullptr;
  FakePlayer* player = nullptr;
  TutorialAnalytics* tutorial = nullptr;
};

TEST_F(TutorialAnalyticsTest, TenCollectedWoodCompleteStepOneAndSpendingCountsNothing) {
  Launch(4);
  spy->probe = [this] { return "first tile listeners " + std::to_string(first->OpenEvent.Count()); };
  player->inventory.AddResourceByType(ResourceType::Wood, 8);  // 12
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.get_resource_wood"), 8);
  player->inventory.AddResourceByType(ResourceType::Wood, -5);  // spent: 7
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.get_resource_wood"), 8);
  EXPECT_TRUE(spy->sent.empty());
  player->inventory.AddResourceByType(ResourceType::Wood, 2);  // 9, two more collected
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.get_resource_wood"), 10);
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 1);
  // The next step's listener is in place before the event goes out.
  EXPECT_EQ(spy->sent, (std::vector<std::string>{
                           "tutorial{step=1,step_name=get_resource_wood,time=0} first tile listeners 1"}));
  EXPECT_EQ(Wood().SubscriberCount(), 0u);
  player->inventory.AddResourceByType(ResourceType::Wood, 20);
  EXPECT_EQ(spy->sent.size(), 1u);
}

TEST_F(TutorialAnalyticsTest, StepsResumeAfterRestartsUntilTheTutorialIsComplete) {
  Launch(0);
  player->inventory.AddResourceByType(ResourceType::Wood, 6);
  Launch(6);  // the six collected before survive; the stored count is the new start
  player->inventory.AddResourceByType(ResourceType::Wood, 3);
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 0);
  player->inventory.AddResourceByType(ResourceType::Wood, 1);
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 1);

  Launch(10);
  EXPECT_EQ(Wood().SubscriberCount(), 0u);
  EXPECT_EQ(first->OpenEvent.Count(), 1u);
  climber->OpenEvent.Raise();  // another tile's event (the tile itself stays closed): not this step
  EXPECT_TRUE(spy->sent.empty());
  first->Open();
  EXPECT_TRUE(first->OpenEvent.Empty());

  Launch(10);
  EXPECT_EQ(climber->OpenEvent.Count(), 1u);
  climber->Open();
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 3);
  EXPECT_EQ(Planks().SubscriberCount(), 1u);
  player->inventory.AddResourceByType(ResourceType::Plank, -1);  // either direction ends the step
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 4);
  EXPECT_EQ(spy->sent, (std::vector<std::string>{"tutorial{step=3,step_name=open_climber,time=0}",
                                                 "tutorial{step=4,step_name=buy_plank,time=0}"}));

  Launch(10, 2);  // complete: nothing is listened to, nothing is sent
  EXPECT_EQ(Wood().SubscriberCount(), 0u);
  EXPECT_EQ(Planks().SubscriberCount(), 0u);
  EXPECT_TRUE(first->OpenEvent.Empty());
  EXPECT_TRUE(climber->OpenEvent.Empty());
  first->Open();
  player->inventory.AddResourceByType(ResourceType::Plank, 1);
  EXPECT_TRUE(spy->sent.empty());
}

// The first tile can cost less wood than the wood step asks: a player who pays early has the
// tiles open before their steps begin, and each such step completes at once, in order.
TEST_F(TutorialAnalyticsTest, StepsWaitingForATileAlreadyOpenCompleteAtOnce) {
  Launch(0);
  first->Open();
  climber->Open();
  EXPECT_TRUE(spy->sent.empty()) << "still on the wood step";
  player->inventory.AddResourceByType(ResourceType::Wood, 10);
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 3);
  EXPECT_EQ(spy->sent, (std::vector<std::string>{"tutorial{step=1,step_name=get_resource_wood,time=0}",
                                                 "tutorial{step=2,step_name=open_new_tile,time=0}",
                                                 "tutorial{step=3,step_name=open_climber,time=0}"}));
  EXPECT_TRUE(first->OpenEvent.Empty());
  EXPECT_TRUE(climber->OpenEvent.Empty());
  EXPECT_EQ(Planks().SubscriberCount(), 1u);

  // A save left on step 1 with its tile open (the old fault) finishes that step at the next start.
  Store().SetInt("TutorialAnalytics.step", 1);
  engine::Scene& scene = NewScene("Level_1");
  scene.Build([&] {
    first = scene.CreateObject("Hex_first")->AddComponent<FakeTile>();
    climber = scene.CreateObject("Hex_climber")->AddComponent<FakeTile>();
    player = scene.CreateObject("Player")->AddComponent<FakePlayer>();
    tutorial = scene.CreateObject("Tutorial")->AddComponent<TutorialAnalytics>();
    tutorial->firstOpenTile = WatchedTile::Of(*first);
    tutorial->climberTile = WatchedTile::Of(*climber);
  });
  scene.Frame(0.0f);
  first->open = true;  // restored open, no event
  tutorial->InitTutorialAnalytics(player->inventory, player->LifeToken());
  EXPECT_EQ(Store().GetInt("TutorialAnalytics.step"), 2);
  EXPECT_EQ(climber->OpenEvent.Count(), 1u);
}

TEST_F(TutorialAnalyticsTest, EventCarriesThePlayMinutesOfTheTimerService) {
  Store().SetInt("TutorialAnalytics.step", 1);
  Store().SetString("AnalyticsTimerService.totalTime", "150.00");
  Launch();
  engine::Scene::Active()->CreateObject("Timer")->AddComponent<AnalyticsTimerService>();
  engine::Scene::Active()->Frame(0.0f);
  first->Open();
  EXPECT_EQ(spy->sent, (std::vector<std::string>{"tutorial{step=2,step_name=open_new_tile,time=2}"}));
}

TEST_F(TutorialAnalyticsTest, LeavingLetsGoOfTheInventoryOnlyWhileItExists) {
  Launch(0);
  EXPECT_EQ(Wood().SubscriberCount(), 1u);
  engine::Scene::Active()->DestroyImmediate(&tutorial->Object());
  EXPECT_EQ(Wood().SubscriberCount(), 0u);

  Launch(0);
  engine::Scene::Active()->DestroyImmediate(&player->Object());
  engine::Scene::Active()->DestroyImmediate(&tutorial->Object());  // must not touch the gone inventory
  SUCCEED();
}

}  // namespace
