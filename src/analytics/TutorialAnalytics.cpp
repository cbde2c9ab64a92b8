// Follows a new player's first steps and sends a "tutorial" event at each.
#include "analytics/TutorialAnalytics.h"

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsSenderService.h"
#include "analytics/AnalyticsTimerService.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/services/NumberFormat.h"
#include "inventory/Inventory.h"

// Runs a state machine whose state is the stored step. InitListenerNextStep attaches the listener
// that the step waits for; its handler detaches it, stores the next step, which attaches the next
// listener, and then sends the event. CompleteOpenedStep catches tiles opened ahead of their step,
// both after the hand-off and after a step that leads to a tile. InitTutorialAnalytics must come
// first, since it supplies the inventory and attaches the first listener.
std::string TutorialAnalytics::StepName(int step) {
  switch (static_cast<Step>(step)) {
    case Step::none: return "none";
    case Step::get_resource_wood: return "get_resource_wood";
    case Step::open_new_tile: return "open_new_tile";
    case Step::open_climber: return "open_climber";
    case Step::buy_plank: return "buy_plank";
  }
  return std::to_string(step);
}

void TutorialAnalytics::InitTutorialAnalytics(Inventory& playerInventory, std::weak_ptr<char> alive) {
  // Comes before player is replaced, so that the handlers are taken off the old inventory and a
  // second hand-off does not subscribe twice.
  StopListening();
  player = &playerInventory;
  // Has to be read before the move below, which empties alive. It decides whether later checks
  // look at the token at all.
  playerTracked_ = !alive.expired();
  playerAlive_ = std::move(alive);
  InitListenerNextStep(tutorialStep.Value());
  CompleteOpenedStep();
}

void TutorialAnalytics::CompleteOpenedStep() {
  // A tile opened before its step began (the first tile can cost less wood than the wood step
  // asks) raises no more events: the step is done already.
  const int step = tutorialStep.Value();
  // The handlers call back here, so a stored step of 1 with both tiles open runs through to 3 in
  // one call, sending open_new_tile and then open_climber.
  if (step == 1 && firstOpenTile.IsOpen())
    HandleFirstTileOpened();
  else if (step == 2 && climberTile.IsOpen())
    HandleClimberTileOpened();
}

bool TutorialAnalytics::InventoryExists() const { return player && (!playerTracked_ || !playerAlive_.expired()); }

// The argument is the step already reached, and the branch listens for the one after it: 0 waits
// for wood, 1 for the first tile, 2 for the climber tile, 3 for planks. At 4 nothing is left to
// follow.
void TutorialAnalytics::InitListenerNextStep(int s) {
  if (s < 1) {
    if (!InventoryExists()) return;
    // Wood held at this moment is the baseline and does not count towards the target; only later
    // gains do.
    currentWoodValue = player->GetResourcesByType(ResourceType::Wood).Value();
    player->GetResourcesByType(ResourceType::Wood).SubscribeValueChanged(this, &TutorialAnalytics::HandleWoodChanged);
    listeningWood_ = true;
  } else if (s < 2) {
    if (firstOpenTile.Exists()) {
      firstOpenTile.OpenEvent().Subscribe(this, &TutorialAnalytics::HandleFirstTileOpened);
    } else {
      engine::Log::Warning("TutorialAnalytics: no first tile to open is set");
    }
  } else if (s < 3) {
    if (climberTile.Exists()) {
      climberTile.OpenEvent().Subscribe(this, &TutorialAnalytics::HandleClimberTileOpened);
    } else {
      engine::Log::Warning("TutorialAnalytics: no climber tile is set");
    }
  } else if (s < 4) {
    if (!InventoryExists()) return;
    player->GetResourcesByType(ResourceType::Plank).SubscribeValueChanged(this, &TutorialAnalytics::HandlePlankChanged);
    listeningPlank_ = true;
  }
}

void TutorialAnalytics::ChangeTutorialStep(int v) {
  // Storing the same step again must not attach its listener a second time.
  if (v == tutorialStep.Value()) return;
  tutorialStep.SetValue(v);
  InitListenerNextStep(v);
}

void TutorialAnalytics::HandleWoodChanged(int value) {
  // Only gains are added; spending just lowers the baseline. Starting at 5 with nothing collected,
  // changes to 8, 2 and 9 add 3, 0 and 7, which reaches the default target of 10.
  if (value > currentWoodValue) {
    collectionWoodQuantity.SetValue(collectionWoodQuantity.Value() + (value - currentWoodValue));
    if (collectionWoodQuantity.Value() >= targetCollectionWoodQuantity) {
      player->GetResourcesByType(ResourceType::Wood).UnsubscribeValueChanged(this, &TutorialAnalytics::HandleWoodChanged);
      listeningWood_ = false;
      ChangeTutorialStep(1);
      currentWoodValue = value;
      SendStep(Step::get_resource_wood);
      CompleteOpenedStep();
      return;
    }
  }
  currentWoodValue = value;
}

void TutorialAnalytics::HandleFirstTileOpened() {
  // This handler may also be called directly for a tile that is already open, so the subscription
  // made for the step is removed here in both cases.
  if (firstOpenTile.Exists()) firstOpenTile.OpenEvent().Unsubscribe(this, &TutorialAnalytics::HandleFirstTileOpened);
  ChangeTutorialStep(2);
  SendStep(Step::open_new_tile);
  CompleteOpenedStep();
}

void TutorialAnalytics::HandleClimberTileOpened() {
  if (climberTile.Exists()) climberTile.OpenEvent().Unsubscribe(this, &TutorialAnalytics::HandleClimberTileOpened);
  ChangeTutorialStep(3);
  SendStep(Step::open_climber);
}

void TutorialAnalytics::HandlePlankChanged(int /*value*/) {
  // The first plank change ends the tutorial, as step 4 attaches no further listener.
  player->GetResourcesByType(ResourceType::Plank).UnsubscribeValueChanged(this, &TutorialAnalytics::HandlePlankChanged);
  listeningPlank_ = false;
  ChangeTutorialStep(4);
  SendStep(Step::buy_plank);
}

void TutorialAnalytics::SendStep(Step step) {
  const int k = static_cast<int>(step);
  AnalyticsTimerService* timer = AnalyticsTimerService::Instance();
  // A missing timer service gives a time of 0 rather than holding back the event.
  const int minutes = timer ? timer->GetCurrentMinutes() : 0;
  SendAnalyticsEvent(AnalyticsEvents::TUTORIAL, {{"step", std::to_string(k)},
                                                 {"step_name", StepName(k)},
                                                 {"time", engine::FormatNumber(minutes, "N0")}});
}

void TutorialAnalytics::StopListening() {
  // Only holders listened to are touched: asking for another would add it to the inventory.
  if (InventoryExists() && listeningWood_)
    player->GetResourcesByType(ResourceType::Wood).UnsubscribeValueChanged(this, &TutorialAnalytics::HandleWoodChanged);
  if (InventoryExists() && listeningPlank_)
    player->GetResourcesByType(ResourceType::Plank).UnsubscribeValueChanged(this, &TutorialAnalytics::HandlePlankChanged);
  // Cleared even when the inventory no longer exists, so that a new hand-off starts with no
  // subscription on record.
  listeningWood_ = listeningPlank_ = false;
  // The tiles have no listening flags, so these calls run at any step and rely on Unsubscribe
  // accepting a handler that is not subscribed.
  if (firstOpenTile.Exists()) firstOpenTile.OpenEvent().Unsubscribe(this, &TutorialAnalytics::HandleFirstTileOpened);
  if (climberTile.Exists()) climberTile.OpenEvent().Unsubscribe(this, &TutorialAnalytics::HandleClimberTileOpened);
}

void TutorialAnalytics::OnDestroyed() { StopListening(); }

void TutorialAnalytics::OnActivated() { engine::Registry<TutorialAnalytics>::Of(GetScene()).Join(this, addOrder_); }

void TutorialAnalytics::OnDeactivated() { engine::Registry<TutorialAnalytics>::Of(GetScene()).Leave(this, addOrder_); }
