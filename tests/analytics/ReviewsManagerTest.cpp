// The review prompt's states (never asked, asking, failed, done) across restarts.
#include "analytics/ReviewsManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/AnalyticsFixture.h"
#include "analytics/CustomReviews.h"
#include "analytics/StoreReviews.h"
#include "engine/scene/Scene.h"
#include "engine/services/ReviewService.h"
#include "engine/services/UrlOpener.h"

namespace {

// Drives the review prompt against a desktop store whose outcome and delay each test can set.
// Launch builds a new scene with a manager, while the stored rate carries over, so a second Launch
// acts as a restart. ShowReview adds a prompt child under the manager, and Frames lets the store's
// answers arrive. A finished flow stores 10, and a failed one stores nothing.
class ReviewsManagerTest : public AnalyticsFixture {
 protected:
  void SetUp() override {
    AnalyticsFixture::SetUp();
    engine::ReviewService::SetCurrent(&store);
  }
  void TearDown() override {
    // The base tears down while the store is still the current service, the reverse of SetUp. The
    // pointer is then cleared before the store member is destroyed.
    AnalyticsFixture::TearDown();
    engine::ReviewService::SetCurrent(nullptr);
  }
  /// A fresh start of the game with the manager in its scene.
  void Launch() {
    engine::Scene& scene = NewScene("Level_1");
    manager = scene.CreateObject("UI")->AddComponent<ReviewsManager>();
    scene.Frame(0.0f);
  }
  void Frames(int n) {
    // Each frame lasts 0.1 s, so n frames cover n / 10 seconds of a store delay.
    for (int i = 0; i < n; ++i) engine::Scene::Active()->Frame(0.1f);
  }
  std::vector<engine::SceneObject*> Prompts() const {
    std::vector<engine::SceneObject*> out;
    // A child already marked for destruction counts as gone, even if it is still attached to the
    // manager.
    for (engine::Transform* child : manager->GetTransform().Children())
      if (child->Object().Name() == "Review" && !child->Object().IsDestroying()) out.push_back(&child->Object());
    return out;
  }

  engine::DesktopReviewService store;
  ReviewsManager* manager = nullptr;
};

TEST_F(ReviewsManagerTest, CompletedPromptStoresTenRemovesItsChildAndIsNeverShownAgain) {
  Launch();
  manager->ShowReview();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0]->GetComponent<StoreReviews>(), nullptr);
  Frames(3);
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE), 10);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(manager->CurrentReviews(), nullptr);
  // The prefix "[info] S" picks up both the rate line and the Start lines, so this also checks
  // their order.
  EXPECT_EQ(LogLinesStartingWith("[info] S"),
            (std::vector<std::string>{"[info] SWOR_RATE = 0", "[info] Start RequestReviewFlow",
                                      "[info] Start LaunchReviewFlow"}));
  EXPECT_EQ(LogLinesStartingWith("[info] Finish"),
            (std::vector<std::string>{"[info] Finish RequestReviewFlow", "[info] Finish LaunchReviewFlow"}));

  Launch();
  manager->ShowReview();
  // The rate line being last in the log shows that the call stopped there, with no new request
  // started.
  EXPECT_EQ(log->Lines().back(), "[info] SWOR_RATE = 10");
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(store.requests, 1);
}

TEST_F(ReviewsManagerTest, FailedRequestKeepsThePromptAndTheNextCallTriesAgain) {
  store.SetOutcome(engine::DesktopReviewService::Outcome::RequestError);
  Launch();
  manager->ShowReview();
  Frames(3);
  EXPECT_TRUE(log->Contains("[error] RequestFailed"));
  EXPECT_FALSE(log->Contains("[info] Start LaunchReviewFlow"));
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE, -1), -1);
  ASSERT_EQ(Prompts().size(), 1u);

  store.SetOutcome(engine::DesktopReviewService::Outcome::Success);
  manager->ShowReview();
  ASSERT_EQ(Prompts().size(), 2u);
  // Children are listed in the order they were added, so the first entry is the prompt left from
  // the failed call.
  engine::SceneObject* failed = Prompts()[0];
  Frames(3);
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE), 10);
  EXPECT_EQ(Prompts(), (std::vector<engine::SceneObject*>{failed}));  // the failed one stays where it was
}

TEST_F(ReviewsManagerTest, FailedLaunchStoresNothingAndARestartAsksAgain) {
  store.SetOutcome(engine::DesktopReviewService::Outcome::LaunchError);
  Launch();
  manager->ShowReview();
  Frames(3);
  // Here the request succeeds and only the launch step fails, so the flow gets one step further
  // than with RequestError.
  EXPECT_TRUE(log->Contains("[info] Finish RequestReviewFlow"));
  EXPECT_TRUE(log->Contains("[error] LaunchFailed"));
  EXPECT_FALSE(log->Contains("[info] Finish LaunchReviewFlow"));
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE, -1), -1);

  store.SetOutcome(engine::DesktopReviewService::Outcome::Success);
  Launch();
  manager->ShowReview();
  // The failed launch wrote no rate, so the new manager reads 0 and asks again.
  EXPECT_EQ(LogLinesStartingWith("[info] SWOR_RATE").back(), "[info] SWOR_RATE = 0");
  Frames(3);
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE), 10);
}

TEST_F(ReviewsManagerTest, SecondCallWhileWaitingStartsASecondPromptThatTheManagerTracks) {
  store.SetDelaySeconds(0.5);
  Launch();
  manager->ShowReview();
  // One frame is 0.1 s of the 0.5 s delay, so the first prompt is still waiting when the second
  // call comes.
  Frames(1);
  manager->ShowReview();
  auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(manager->CurrentReviews(), prompts[1]->GetComponent<Reviews>());
  // Twenty frames make 2 s, time enough for both prompts to get their answers.
  Frames(20);
  EXPECT_EQ(Store().GetInt(ReviewsManager::SHOW_RATE), 10);
  EXPECT_EQ(manager->CurrentReviews(), nullptr);
  EXPECT_EQ(store.requests, 2);
}

TEST_F(ReviewsManagerTest, DestroyedManagerLeavesNoCallbackOnItsPrompt) {
  // No frame runs after ShowReview, so the prompt is still unanswered when the manager is
  // destroyed.
  store.SetDelaySeconds(10.0);
  Launch();
  manager->ShowReview();
  Reviews* prompt = manager->CurrentReviews();
  ASSERT_NE(prompt, nullptr);
  prompt->GetTransform().SetParent(nullptr, true);  // keep the prompt when the manager goes
  engine::Scene::Active()->DestroyImmediate(&manager->Object());
  EXPECT_TRUE(prompt->OnResultStart.Empty());
}

TEST_F(ReviewsManagerTest, CustomPromptOpensTheListingPageAfterOneFrame) {
  engine::RecordingUrlOpener opener;
  engine::UrlOpener::SetCurrent(&opener);
  // The & and = in the id must reach the URL as %26 and %3D, or they would start a second query
  // parameter.
  Store().SetString(CustomReviews::APP_ID_SETTING, "org.example.planet&x=1");
  engine::Scene& scene = NewScene("Level_1");
  auto* prompt = scene.CreateObject("Review")->AddComponent<CustomReviews>();
  std::vector<int> results;
  prompt->OnResultStart.Subscribe([&](int r) { results.push_back(r); });
  prompt->Show();
  EXPECT_TRUE(log->Contains("[info] Start RequestReviewFlow"));
  EXPECT_TRUE(opener.opened.empty());
  scene.Frame(0.1f);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{
                               "https://store.hexplanet.example/store/apps/details?id=org.example.planet%26x%3D1"}));
  EXPECT_EQ(results, (std::vector<int>{10}));
  // The app id must not show up in the log, although it is part of the opened URL.
  for (const auto& line : log->Lines()) EXPECT_EQ(line.find("org.example.planet"), std::string::npos) << line;
  // The opener is a local, so it has to be unset before the test returns. The EXPECT checks above
  // don't return early, so this line is reached.
  engine::UrlOpener::SetCurrent(nullptr);

  // Without the setting, urlMarket() falls back to the built-in id.
  Store().DeleteKey(CustomReviews::APP_ID_SETTING);
  EXPECT_EQ(CustomReviews::urlMarket(), "https://store.hexplanet.example/store/apps/details?id=com.hexplanet.game");
}

}  // namespace
