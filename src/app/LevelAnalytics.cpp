// The analytics of a level: the dispatch and play-time services, the timer, progress and tutorial
// events with the hidden tiles they watch, the frame-rate label and the review prompt.
#include "app/LevelAnalytics.h"

#include <string>

#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "analytics/CustomReviews.h"
#include "analytics/ProgressAnalytics.h"
#include "analytics/ReviewsManager.h"
#include "analytics/TimerAnalytics.h"
#include "analytics/TutorialAnalytics.h"
#include "analytics/WatchedTile.h"
#include "app/LevelPieces.h"
#include "debug/FPSMonitoring.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Button.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/TextLabel.h"
#include "opening/HiddenTile.h"
#include "planet/Tile.h"
#include "ui/GameOverScreen.h"

namespace {

// Relays a hidden tile's opening to the analytics, which watch tiles through a public event and
// its open flag; it sits on the hidden tile's own object and goes with it.
class OpeningRelay : public engine::Component {
 public:
  engine::Event<> OpenEvent;
  bool Visibility() const { return tile && tile->Visibility(); }

  void Watch(HiddenTile& hidden) {
    tile = &hidden;
    hidden.SubscribeOpenEvent(engine::Callback<>::Bind(this, &OpeningRelay::Relay));
  }

 private:
  void Relay() { OpenEvent.Raise(); }
  engine::Ref<HiddenTile> tile;
};

/// The hidden tile on (or under) the planet tile `node` names.
HiddenTile& HiddenTileAt(LevelContext& context, const LevelNode& node) {
  Tile& tile = context.TileAt(node);
  if (auto* own = tile.Object().GetComponent<HiddenTile>()) return *own;
  for (engine::SceneObject* object : context.scene.AllObjects()) {
    auto* hidden = object->GetComponent<HiddenTile>();
    if (hidden && object->GetComponentInParent<Tile>() == &tile) return *hidden;
  }
  node.Fail("tile " + std::to_string(node.Int()) + " is not a hidden tile");
}

WatchedTile WatchHiddenTile(LevelContext& context, const LevelNode& node) {
  HiddenTile& hidden = HiddenTileAt(context, node);
  OpeningRelay* relay = hidden.Object().GetComponent<OpeningRelay>();
  if (!relay) {
    relay = hidden.Object().AddComponent<OpeningRelay>();
    relay->Watch(hidden);
  }
  return WatchedTile::Of(*relay);
}

void BuildTutorial(LevelContext& context, engine::SceneObject& root, const LevelNode& node) {
  node.Expect({"firstOpenTile", "climberTile", "woodTarget"});
  auto* tutorial = root.AddComponent<TutorialAnalytics>();
  if (auto first = node.Optional("firstOpenTile")) tutorial->firstOpenTile = WatchHiddenTile(context, *first);
  if (auto climber = node.Optional("climberTile")) tutorial->climberTile = WatchHiddenTile(context, *climber);
  tutorial->targetCollectionWoodQuantity = node.Int("woodTarget", 10, 1, levelpieces::kLargestAmount);
}


/// The game-over screen's rate button starts the chosen prompt: the store's own review flow
/// through the manager, or the app's listing page.
void BuildReviews(engine::Scene& scene, const LevelNode& node) {
  const bool store = node.Choice({"store", "listing"}) == 0;
  GameOverScreen& gameOver = levelpieces::EnsureGameOverScreen(scene);
  engine::Button* rate = gameOver.rate.Get();
  if (!rate) node.Fail("the game-over screen has no rate button");
  engine::SceneObject* object = scene.CreateObject("Reviews");
  if (store) {
    engine::Ref<ReviewsManager> manager(object->AddComponent<ReviewsManager>());
    rate->OnClick().Subscribe(engine::Callback<>([manager] {
      if (ReviewsManager* m = manager.Get()) m->ShowReview();
    }));
    return;
  }
  engine::Ref<engine::SceneObject> parent(object);
  rate->OnClick().Subscribe(engine::Callback<>([parent] {
    engine::SceneObject* owner = parent.Get();
    if (!owner) return;
    engine::SceneObject* child = owner->GetScene().CreateObject("Review", &owner->GetTransform());
    auto* prompt = child->AddComponent<CustomReviews>();
    engine::Ref<CustomReviews> self(prompt);
    prompt->OnResultStart.Subscribe(engine::Callback<int>([self](int) {
      if (CustomReviews* done = self.Get()) done->SelfDestroy();
    }));
    prompt->Show();
  }));
}

}  // namespace

void BuildFpsLabel(engine::Scene& scene) {
  engine::SceneObject* object = scene.CreateObject("FPS");
  // The HUD shows the rate in its corner; on the interface layer the world view leaves it alone
  // (it would float at the planet's centre, seen wherever a wall fades).
  engine::InterfaceLayer::Put(*object);
  auto* monitor = object->AddComponent<FPSMonitoring>();
  monitor->fpsLabel = object->AddComponent<engine::TextLabel>();
}

void BuildLevelAnalytics(LevelContext& context, const LevelNode& node) {
  node.Expect({"timer", "progress", "tutorial", "fps", "reviews"});
  // The event components use both services without looking for them, so they come first.
  engine::SceneObject* root = context.scene.CreateObject("Analytics");
  root->AddComponent<AnalyticsSenderService>();
  root->AddComponent<AnalyticsTimerService>();
  if (node.Bool("timer", false)) root->AddComponent<TimerAnalytics>();
  if (auto progress = node.Optional("progress")) {
    auto* analytics = root->AddComponent<ProgressAnalytics>();
    for (const LevelNode& tile : progress->Items()) analytics->tiles.push_back(WatchHiddenTile(context, tile));
  }
  if (auto tutorial = node.Optional("tutorial")) BuildTutorial(context, *root, *tutorial);
  if (node.Bool("fps", false)) BuildFpsLabel(context.scene);
  if (auto reviews = node.Optional("reviews")) BuildReviews(context.scene, *reviews);
}
