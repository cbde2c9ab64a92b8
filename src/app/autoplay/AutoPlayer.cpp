#include "app/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <glm/geometric.hpp>

#include "app/autoplay/Planner.h"
#include "app/autoplay/TileRouter.h"
#include "combat/Enemy.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/ResourceCraftStationMenuView.h"
#include "crafting/WeaponCraftMachine.h"
#include "crafting/WeaponCraftStationMenuView.h"
#include "inventory/Inventory.h"
#include "inventory/InventoryState.h"
#include "engine/physics/SphereCollider.h"
#include "engine/time/Time.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/InputPlace.h"
#include "opening/ScientistNpc.h"
#include "planet/Hexsphere.h"
#include "player/CameraOrbit.h"
#include "player/JoystickInput.h"
#include "player/Player.h"
#include "player/UnitMovementAsTransformVelocity.h"

namespace {

constexpr double kPlanEvery = 0.25;     // game seconds between choices
constexpr double kSetupEvery = 1.0;     // between looks for a character and a planet
constexpr double kRefreshEvery = 10.0;  // between fresh lists of the scene's things
constexpr double kRefreshAfterOpening = 1.0;  // an opened tile's things appear after its pop-in
constexpr double kStuckAfter = 3.0;     // seconds of steering without getting anywhere
constexpr float kStuckDistance = 0.3f;  // what counts as getting somewhere
constexpr double kShunFor = 15.0;       // a target that could not be reached is left alone this long
constexpr double kBanFor = 20.0;        // a tile the character stuck on is kept off this long
constexpr double kYieldWait = 1.5;      // a swing at a source yields within this long once in reach
constexpr double kGiveUpAfter = 120.0;  // a goal not reached in this long is left for a while
constexpr float kFacingCos = 0.9f;      // a foe within about 25 degrees of ahead is faced
constexpr float kFightStep = 1.0f;      // how far ahead a step in a fight must find open ground
constexpr double kStalemateAfter = 60.0;  // game seconds with no health, inventory or tile change
constexpr double kStalemateShun = 60.0;   // what led into a stalemate is left alone this long

bool Within(const engine::SceneObject& object, const engine::SceneObject& root) {
  for (const engine::Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (&t->Object() == &root) return true;
  return false;
}

bool Sees(const std::vector<engine::Ref<engine::Collider>>& seen, const engine::SceneObject& target) {
  for (const auto& ref : seen)
    if (const engine::Collider* c = ref.Get(); c && Within(c->Object(), target)) return true;
  return false;
}

/// The largest world radius of the sphere colliders on an object (0 without one).
float BallRadius(const engine::SceneObject& object, glm::vec3* centre) {
  float best = 0.0f;
  for (auto* ball : object.GetComponents<engine::SphereCollider>()) {
    const glm::vec3 s = object.GetTransform().LossyScale();
    const float r = ball->Radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (r > best) {
      best = r;
      *centre = object.GetTransform().TransformPoint(ball->Center());
    }
  }
  return best;
}

}  // namespace

AutoPlayer::AutoPlayer(engine::Scene& scene) : scene_(scene) {
  output_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  engine::SceneObject* host = scene_.CreateObject("AutoPlayer");
  host_ = host;
  if (!scene_.FindFirst<engine::Joystick>()) host->AddComponent<engine::Joystick>();
  // It steers in the character's frame: a view that turns (at an NPC, say) must not bend its walk.
  for (CameraOrbit* orbit : scene_.FindAll<CameraOrbit>()) orbit->steerWithView = false;
  phase_ = engine::Callback<>([this] { OnInputPhase(); });
  scene_.OnInputPhase().Subscribe(phase_);
}

AutoPlayer::~AutoPlayer() {
  scene_.OnInputPhase().Unsubscribe(phase_);
  if (engine::Joystick* stick = Stick()) stick->Release();
}

int AutoPlayer::OpenedTiles() const {
  int n = 0;
  for (const auto& ref : hidden_)
    if (HiddenTile* t = ref.Get(); t && t->Visibility()) ++n;
  return n;
}

engine::Joystick* AutoPlayer::Stick() const {
  Player* player = player_.Get();
  if (player && player->unitMovement)
    if (auto* input = dynamic_cast<JoystickInput*>(player->unitMovement->Input()))
      if (engine::Joystick* stick = input->Source()) return stick;
  return nullptr;
}

glm::vec3 AutoPlayer::Feet() const {
  const engine::Transform& t = player_->GetTransform();
  return t.Position() - t.Up() * t.LossyScale().y;
}

bool AutoPlayer::Setup() {
  Player* player = scene_.FindFirst<Player>();
  Hexsphere* planet = nullptr;
  for (Hexsphere* p : scene_.FindAll<Hexsphere>())
    if (!p->tiles.empty()) {
      planet = p;
      break;
    }
  if (!player || !planet || !host_) return false;
  player_ = player;
  router_ = std::make_unique<TileRouter>(*planet, *host_);
  if (auto* movement = player->unitMovement.Get()) router_->SetClimb(movement->stepSizeHeight, movement->planetScale);
  planner_ = std::make_unique<Planner>(scene_, *router_);
  std::vector<engine::Ref<HexOpeningCondition>> holders;
  for (engine::SceneObject* object : scene_.AllObjects()) {
    if (auto* hidden = object->GetComponent<HiddenTile>()) hidden_.emplace_back(hidden);
    if (auto* holder = object->GetComponent<HexOpeningCondition>()) holders.emplace_back(holder);
    if (auto* npc = object->GetComponent<ScientistNpc>()) scientists_.emplace_back(npc);
  }
  planner_->SetHolders(std::move(holders));
  for (const auto& ref : hidden_) wasOpen_.push_back(ref && ref->Visibility());
  water_ = planner_->WaterTiles();
  planner_->Refresh();
  ready_ = true;
  return true;
}

bool AutoPlayer::ReportOpenings() {
  bool any = false;
  for (std::size_t i = 0; i < hidden_.size(); ++i) {
    HiddenTile* tile = hidden_[i].Get();
    const bool open = tile && tile->Visibility();
    if (open && !wasOpen_[i]) {
      char when[32];
      std::snprintf(when, sizeof when, "%.1f", engine::Time::GameTime());
      output_("autoplay: opened " + tile->Name() + " (" + std::to_string(OpenedTiles()) + " of " +
              std::to_string(hidden_.size()) + ") at " + when + " s");
      any = true;
    }
    wasOpen_[i] = open;
  }
  return any;
}

void AutoPlayer::OnInputPhase() {
  if (won_) return;
  const double now = engine::Time::GameTime();
  if (!ready_) {
    // Looking the scene over is costly: a level without a character is checked now and then.
    if (now < nextSetup_) return;
    nextSetup_ = now + kSetupEvery;
    if (!Setup()) return;
  }
  Player* player = player_.Get();
  engine::Joystick* stick = Stick();
  if (!player || !stick) {
    if (player && !stick && !warnedNoStick_ && engine::Time::FrameCount() > 1) {
      output_("autoplay: the character has no joystick to steer");
      warnedNoStick_ = true;
    }
    return;
  }
  if (ReportOpenings()) refreshAt_ = now + kRefreshAfterOpening;
  if (now >= refreshAt_) {
    planner_->Refresh();
    refreshAt_ = now + kRefreshEvery;
  }
  for (const auto& npc : scientists_)
    if (npc && npc->IsCompleted()) won_ = true;
  if (won_) {
    stick->Release();
    return;
  }
  if (player->isDead) {
    stick->Release();
    follower_.Clear();
    here_ = -1;
    return;
  }
  here_ = router_->Under(Feet(), here_);
  const int held = goal_.kind == Goal::Kind::Gather ? Planner::Read(*player)[goal_.resource] : 0;
  if (held > lastHeld_ || goal_.kind != Goal::Kind::Gather) lastGain_ = now;
  lastHeld_ = held;
  if (now + 1e-9 >= nextPlan_) {
    nextPlan_ = now + kPlanEvery;
    WatchForStalemate(now);
    Plan(now);
  }
  Steer();
}

std::string AutoPlayer::Describe(const Goal& goal) const {
  const engine::SceneObject* target = goal.target.Get();
  std::string at = target ? " " + target->Name() : "";
  // Input places share one name: say whose it is.
  if (target && target->Parent() && target->GetComponent<InputPlace>()) at += " of " + target->Parent()->Name();
  switch (goal.kind) {
    case Goal::Kind::None:
      return "standing with nothing to do";
    case Goal::Kind::Wait:
      return "waiting for" + (at.empty() ? std::string(" a machine") : at);
    case Goal::Kind::Gather:
      return "gathering " + ResourceTypeName(goal.resource) + " at" + at;
    case Goal::Kind::Deliver:
      return "delivering at" + at;
    case Goal::Kind::Craft:
      return "crafting " + ResourceTypeName(goal.resource) + " at" + at;
    case Goal::Kind::Upgrade:
      return "upgrading at" + at;
    case Goal::Kind::Fight:
      return "fighting" + at;
  }
  return "?";
}

void AutoPlayer::WatchForStalemate(double now) {
  Player& player = *player_;
  std::string state = std::to_string(player.GetCurrentHP()) + "/" + std::to_string(OpenedTiles());
  const InventoryState held = player.GetInventory().GetState();
  for (const auto& p : held.resources) state += "/" + std::to_string(p.value);
  for (const auto& p : held.weapons) state += "/" + std::to_string(p.value);
  // The planner's list, refreshed after each opening: searching the scene four times a second
  // would rebuild the scene's list of every component kind whenever anything came or went.
  for (const auto& ref : planner_->Enemies())
    if (const Enemy* enemy = ref.Get(); enemy && enemy->Object().ActiveInHierarchy() && !enemy->Object().IsDestroying())
      state += "/" + std::to_string(enemy->GetCurrentHP());
  if (state != lastState_ || lastState_.empty()) {
    lastState_ = std::move(state);
    stateSince_ = now;
    return;
  }
  if (now - stateSince_ < kStalemateAfter) return;
  // The same picture for a minute: whatever the plan is, it does not work. Leave its target and
  // the tile the walk was heading for alone a while, so the next plan goes somewhere else.
  std::string change = "trying something else";
  if (engine::SceneObject* target = goal_.target.Get()) {
    planner_->Shun(target, now + kStalemateShun);
    change = "leaving " + target->Name() + " alone for " + std::to_string(static_cast<int>(kStalemateShun)) + " s";
  }
  if (!follower_.Arrived() && follower_.NextTile() >= 0) bannedTiles_[follower_.NextTile()] = now + kStalemateShun;
  std::string holding;
  for (const auto& p : player.GetInventory().GetState().resources)
    if (p.value > 0) holding += (holding.empty() ? "" : ", ") + std::to_string(p.value) + " " + ResourceTypeName(p.key);
  output_("autoplay: stalemate: no health, inventory or tile change for " +
          std::to_string(static_cast<int>(now - stateSince_)) + " s while " + Describe(goal_) + ", holding " +
          (holding.empty() ? "nothing" : holding) + "; " + change);
  follower_.Clear();
  goal_ = Goal{};
  stateSince_ = now;
}

void AutoPlayer::Plan(double now) {
  Player& player = *player_;
  std::vector<std::uint8_t> avoided = planner_->AvoidedTiles(player, water_);
  for (auto it = bannedTiles_.begin(); it != bannedTiles_.end();) {
    if (it->second <= now) {
      it = bannedTiles_.erase(it);
    } else {
      avoided[static_cast<std::size_t>(it->first)] = 1;
      ++it;
    }
  }
  router_->SetAvoided(avoided);

  Goal next = planner_->Choose(player, here_, Feet(), now, goal_);
  if (!next.SameAs(goal_)) {
    follower_.Clear();
    goalSince_ = now;
    lastSpot_ = Feet();
    lastSpotTime_ = now;
  }
  goal_ = next;
  if (goal_.Moves() && !CloseToFoe()) Route(now);
  Act();

  // Stuck: steered for a while without getting anywhere.
  const bool steering = goal_.Moves() && !Engaged();
  if (!steering || glm::distance(Feet(), lastSpot_) > kStuckDistance) {
    lastSpot_ = Feet();
    lastSpotTime_ = now;
  } else if (now - lastSpotTime_ > kStuckAfter) {
    if (!follower_.Arrived() && follower_.NextTile() >= 0) {
      bannedTiles_[follower_.NextTile()] = now + kBanFor;
    } else if (goal_.target) {
      planner_->Shun(goal_.target.Get(), now + kShunFor);
    }
    follower_.Clear();
    lastSpot_ = Feet();
    lastSpotTime_ = now;
  }
  // A goal that is never reached (walking in circles round it) is given up for a while.
  if (goal_.Moves() && !Engaged() && now - goalSince_ > kGiveUpAfter) {
    planner_->Shun(goal_.target.Get(), now + kShunFor);
    goalSince_ = now;
  }
}

void AutoPlayer::Route(double now) {
  if (here_ < 0) return;
  if (!follower_.Empty() && !follower_.Strayed(here_)) return;
  const int goalTile = planner_->ReachableTile(*goal_.target, here_);
  std::vector<int> path = goalTile >= 0 ? router_->Route(here_, goalTile) : std::vector<int>{};
  if (path.empty()) {
    planner_->Shun(goal_.target.Get(), now + kShunFor);
    goal_ = Goal{};
    return;
  }
  follower_.Follow(std::move(path));
}

bool AutoPlayer::Dry(int tile) const {
  if (tile < 0 || !router_->Open(tile)) return false;
  return static_cast<std::size_t>(tile) >= water_.size() || !water_[static_cast<std::size_t>(tile)];
}

bool AutoPlayer::CloseToFoe() const {
  if (goal_.kind != Goal::Kind::Fight || !goal_.target || here_ < 0) return false;
  const auto* enemy = goal_.target->GetComponent<Enemy>();
  const int there = enemy ? planner_->GroundTile(*enemy) : -1;
  if (!Dry(there)) return false;
  if (there == here_) return true;
  const std::vector<int>& beside = router_->NeighboursOf(here_);
  return std::find(beside.begin(), beside.end(), there) != beside.end();
}

bool AutoPlayer::Engaged() const {
  const Player& player = *player_;
  engine::SceneObject* target = goal_.target.Get();
  if (!target) return false;
  switch (goal_.kind) {
    case Goal::Kind::Gather:
      return Sees(player.observedResources, *target);
    case Goal::Kind::Fight:
      return Sees(player.observedEnemies, *target);
    case Goal::Kind::Deliver: {
      if (!player.isInInputPlace) return false;
      // Several places can stand on one tile: the locator must touch this one.
      glm::vec3 placeCentre(0.0f), zoneCentre(0.0f);
      const float place = BallRadius(*target, &placeCentre);
      const TriggerObject* zone = player.locatorTrigger.Get();
      const float reach = zone ? BallRadius(zone->Object(), &zoneCentre) : 0.0f;
      if (place <= 0.0f || reach <= 0.0f) return true;
      return glm::distance(placeCentre, zoneCentre) <= place + reach;
    }
    case Goal::Kind::Craft:
    case Goal::Kind::Upgrade: {
      const CraftMachine* machine = target->GetComponent<ResourceCraftMachine>();
      if (!machine) machine = target->GetComponent<WeaponCraftMachine>();
      return machine && player.currentMachine == machine;
    }
    default:
      return false;
  }
}

void AutoPlayer::Act() {
  if (!Engaged()) return;
  engine::SceneObject* target = goal_.target.Get();
  if (goal_.kind == Goal::Kind::Craft) {
    auto* machine = target->GetComponent<ResourceCraftMachine>();
    ResourceCraftStationMenuView* menu = machine ? machine->GetMenuView() : nullptr;
    if (!menu || !menu->Visibility() || !machine->craftStationConfig) return;
    int rate = 0;
    std::size_t slot = 0;
    const auto& outputs = machine->craftStationConfig->OutputExchangeRate();
    for (std::size_t i = 0; i < outputs.size(); ++i)
      if (outputs[i].key == goal_.resource) {
        rate = outputs[i].value;
        slot = i;
      }
    // The larger order when it does not overshoot, else the smaller one, as the buttons read.
    MultiCraftButton* most = menu->MaximalCraftButton();
    MultiCraftButton* least = menu->MinimalCraftButton();
    auto offers = [slot](MultiCraftButton* b) {
      const std::vector<int> out = b ? b->OutputValue() : std::vector<int>{};
      return slot < out.size() ? out[slot] : 0;
    };
    MultiCraftButton* press = most && offers(most) <= goal_.tasks * rate ? most : least;
    if (press && press->Interactable() && press->button) press->button->Click();
  } else if (goal_.kind == Goal::Kind::Upgrade) {
    auto* machine = target->GetComponent<WeaponCraftMachine>();
    WeaponCraftStationMenuView* menu = machine ? machine->GetMenuView() : nullptr;
    MultiCraftButton* button = menu && menu->Visibility() ? menu->GetMultiCraftButton() : nullptr;
    if (button && button->Interactable() && button->button) button->button->Click();
  }
}

void AutoPlayer::Steer() {
  engine::Joystick* stick = Stick();
  engine::SceneObject* target = goal_.target.Get();
  const bool engaged = Engaged();
  // At a source the tool may reach less far than the eye: close in until the swings yield.
  const bool closeIn = engaged && goal_.kind == Goal::Kind::Gather &&
                       engine::Time::GameTime() - lastGain_ > kYieldWait;
  const engine::Transform& body = player_->GetTransform();
  if (engaged && goal_.kind == Goal::Kind::Fight && target) {
    // Swings reach ahead only: a foe that slipped to the side is turned to, as a player would.
    const glm::vec2 want = PathFollower::AxesToward(body, target->GetTransform().Position());
    glm::vec2 facing = want;
    if (UnitMovementAsTransformVelocity* movement = player_->unitMovement.Get())
      if (engine::SceneObject* model = movement->body.Get()) {
        const glm::vec3 f = model->GetTransform().LocalRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        if (glm::length(glm::vec2(f.x, f.z)) > 1e-4f) facing = glm::normalize(glm::vec2(f.x, f.z));
      }
    // Steps taken in a fight stay on open dry ground: one that would leave it goes back to the
    // middle of the character's tile instead.
    auto step = [&](glm::vec2 axes) {
      const glm::vec3 ahead = body.Position() + body.TransformDirection(glm::vec3(axes.x, 0.0f, axes.y)) * kFightStep;
      const int there = router_->Under(ahead, here_);
      if (!Dry(there) && here_ >= 0)
        axes = PathFollower::AxesToward(body, router_->CenterOf(here_));
      stick->SetAxes(axes.x, axes.y);
    };
    if (!player_->isAttack && glm::length(want) > 0.0f) {
      // The sword went away (leaving a source's zone sheathes it) while the foe stayed in reach:
      // step off until the foe is out of the zone, then walk at it again to draw the sword.
      step(-want);
    } else if (glm::length(want) > 0.0f && glm::dot(want, facing) < kFacingCos) {
      step(want);
    } else {
      stick->Release();
    }
    return;
  }
  if (!goal_.Moves() || !target || (engaged && !closeIn)) {
    stick->Release();
    return;
  }
  glm::vec3 point = target->GetTransform().Position();
  if (closeIn) {
    const glm::vec2 axes = PathFollower::AxesToward(body, point);
    stick->SetAxes(axes.x, axes.y);
    return;
  }
  if (CloseToFoe()) {
    // A foe on the next tile is walked at through that tile's middle: a straight line to the foe
    // could cut across the corner of a closed tile.
    const int there = planner_->GroundTile(*target->GetComponent<Enemy>());
    if (there != here_) point = router_->CenterOf(there);
  } else {
    if (follower_.Empty()) {
      stick->Release();
      return;
    }
    follower_.Update(here_);
    if (!follower_.Arrived()) point = follower_.NextPoint(*router_);
  }
  const glm::vec2 axes = PathFollower::AxesToward(body, point);
  stick->SetAxes(axes.x, axes.y);
}
