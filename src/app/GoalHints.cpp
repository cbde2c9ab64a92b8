// Chooses the goal line from the game's state.
#include "app/GoalHints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "analytics/TutorialAnalytics.h"
#include "combat/Enemy.h"
#include "combat/TriggerObject.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "engine/events/Registry.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/time/Time.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "opening/HexOpeningCondition.h"
#include "opening/HiddenTile.h"
#include "opening/ResourceOutNpc.h"
#include "opening/ScientistNpc.h"
#include "player/Player.h"

namespace {

using Kind = GoalLine::Kind;
using Goal = GoalHints::Goal;

// Tiles, NPCs and the plank step start at depth 0, and each machine, tool upgrade or trader in
// between adds one. Obtain gives up at depth 4, so two recipes that need each other's output end
// in no goal instead of recursing forever.
constexpr int kDeepest = 3;  // crafting chains followed this far

std::string Name(ResourceType type) { return ResourceTypeName(type); }

// The text after the switch covers a value without a case, so the upgrade sentence still has a
// noun.
std::string ToolName(WeaponType type) {
  switch (type) {
    case WeaponType::Axe: return "axe";
    case WeaponType::Sword: return "sword";
    case WeaponType::Pick: return "pick";
  }
  return "tool";
}

/// "5 Wood, 2 Stone".
std::string Amounts(const std::vector<std::pair<ResourceType, int>>& amounts) {
  std::string text;
  for (const auto& [type, amount] : amounts) {
    if (!text.empty()) text += ", ";
    text += std::to_string(amount) + " " + Name(type);
  }
  return text;
}

}  // namespace

/// The scene's components the choice reads, found in one pass (a cast per component and type
/// would cost more than the rest of the choice).
struct GoalHints::Scan {
  // These are plain pointers to components the scene owns. A scan is therefore made anew for each
  // choice and not kept between frames.
  std::vector<HexOpeningCondition*> holders;
  std::vector<ANpc*> npcs;
  std::vector<ResourceOutNpc*> traders;
  std::vector<Enemy*> enemies;
  std::vector<ResourceController*> sources;
  std::vector<ResourceCraftMachine*> machines;
  std::vector<WeaponCraftMachine*> forges;
  TutorialAnalytics* tutorial = nullptr;
};

namespace {

class Chooser {
 public:
  // Copies the player's holdings and position once, so every branch of one choice compares against
  // the same numbers. A key beyond the arrays is skipped, and a resource or tool missing from the
  // inventory stays at 0.
  Chooser(engine::Scene& scene, Player& player, const GoalHints::Scan& scan)
      : scene_(scene), player_(player), scan_(scan) {
    const InventoryState state = player.GetInventory().GetState();  // reading adds no holder
    for (const auto& p : state.resources)
      if (static_cast<std::size_t>(p.key) < held_.size()) held_[static_cast<std::size_t>(p.key)] = p.value;
    for (const auto& p : state.weapons)
      if (static_cast<std::size_t>(p.key) < tools_.size()) tools_[static_cast<std::size_t>(p.key)] = p.value;
    here_ = player.GetTransform().Position();
  }

  // Tries the goals in order of urgency and returns the first that isn't None: an attack, the
  // tutorial step, the cheapest tile, then the NPCs. A tutorial step that yields nothing falls
  // through to the tiles, so the player still gets a hint. The chosen goal, unless it is the
  // attack itself, passes through Guarded, which may replace it with a fight.
  Goal Choose() {
    if (Goal fight = Attacked(); fight.kind != Kind::None) return fight;
    if (TutorialAnalytics* tutorial = scan_.tutorial) {
      const int step = tutorial->CurrentStep();
      if (step == 0) {
        Goal g = FromSource(ResourceType::Wood);
        if (g.kind == Kind::Gather) {
          // The count is capped at the target: 12 collected of 10 shows as 10/10.
          const int collected = std::min(tutorial->CollectedWood(), tutorial->targetCollectionWoodQuantity);
          g.text = "Gather Wood with your axe (" + std::to_string(collected) + "/" +
                   std::to_string(tutorial->targetCollectionWoodQuantity) + ")";
          return Guarded(g);
        }
      } else if (step == 1 || step == 2) {
        // The step's own tile, once it is offered.
        const WatchedTile& watched = step == 1 ? tutorial->firstOpenTile : tutorial->climberTile;
        if (Goal g = TileGoal(watched.Object()); g.kind != Kind::None) return g;
      } else if (step == 3) {
        // Asks the machines directly, not through Obtain, so the hint leads to crafting even if
        // planks could be had another way. Missing inputs are still fetched through Obtain.
        if (Goal g = FromMachine(ResourceType::Plank, 1, 0); g.kind != Kind::None) return Guarded(g);
      }
    }
    if (Goal g = CheapestTile(); g.kind != Kind::None) return g;
    for (ANpc* npc : scan_.npcs) {
      if (npc->IsCompleted() || npc->GetCondition().empty()) continue;
      if (Goal g = Further(npc->GetCondition(), npc->Object(), npc->Name(), 0); g.kind != Kind::None) return Guarded(g);
    }
    return {};
  }

 private:
  int Held(ResourceType type) const { return held_[static_cast<std::size_t>(type)]; }
  int Tool(WeaponType type) const { return tools_[static_cast<std::size_t>(type)]; }

  /// A guard chasing the character comes before everything.
  Goal Attacked() {
    // An enemy without hit points is skipped even if its target is still set.
    for (Enemy* enemy : scan_.enemies)
      if (enemy->GetCurrentHP() > 0 && enemy->target.Get() == &player_.Object())
        return {Kind::Fight, "Beat the guard with your sword", &enemy->Object()};
    return {};
  }

  /// A goal whose target stands where a living guard watches becomes beating that guard.
  Goal Guarded(const Goal& goal) {
    // An empty goal has no place to guard and stays empty, which lets callers wrap a result
    // without testing it first.
    if (!goal.target) return goal;
    const glm::vec3 at = goal.target->GetTransform().Position();
    for (Enemy* enemy : scan_.enemies) {
      if (enemy->GetCurrentHP() <= 0) continue;
      const TriggerObject* watch = enemy->watcherTrigger.Get();
      const auto* ball = watch ? watch->Object().GetComponent<engine::SphereCollider>() : nullptr;
      if (!ball) continue;
      const glm::vec3 s = watch->GetTransform().LossyScale();
      // The collider's radius is in local units, so it is scaled by the largest axis, with the
      // sign dropped for mirrored objects. Radius 2 under scale (1, -3, 1) reaches 6.
      const float radius = ball->Radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
      const engine::SceneObject* home = enemy->spawnPoint.Get();
      // Measured from the spawn point when there is one, so the hint doesn't flip as the guard
      // walks away from its post.
      const glm::vec3 post = home ? home->GetTransform().Position() : enemy->GetTransform().Position();
      if (glm::distance(post, at) <= radius)
        return {Kind::Fight, "Beat the guard to get there", &enemy->Object()};
    }
    return goal;
  }

  /// The offered candidate opening the hidden tile on `tileObject`, furthered; none when it is
  /// not offered.
  Goal TileGoal(const void* tileObject) {
    if (!tileObject) return {};
    for (HexOpeningCondition* holder : scan_.holders)
      for (const auto& candidate : holder->tileForOpenings) {
        const HiddenTile* next = candidate->GetTile();
        InputPlace* place = holder->GetInputPlace(candidate.get());
        // A candidate counts as offered only while its input place is active in the hierarchy. The
        // first match settles the result, even if Further finds no way to pay for it; Choose then
        // turns to the cheapest tile.
        if (!next || &next->Object() != tileObject || !place || !place->Object().ActiveInHierarchy()) continue;
        return Guarded(Further(candidate->GetCondition(), place->Object(), "", 0));
      }
    return {};
  }

  /// Among the offered tiles, the one costing least in what is still to deliver, that the
  /// player can work towards.
  Goal CheapestTile() {
    struct Offer {
      int cost;
      HexOpeningCondition* holder;
      TileForOpening* candidate;
      InputPlace* place;
    };
    std::vector<Offer> offers;
    for (HexOpeningCondition* holder : scan_.holders)
      for (const auto& candidate : holder->tileForOpenings) {
        InputPlace* place = holder->GetInputPlace(candidate.get());
        if (!place || !place->Object().ActiveInHierarchy()) continue;
        int cost = 0;
        // The cost adds up units of all resources alike: 5 Wood and 2 Stone still owed make 7. A
        // negative need counts as 0, so it can't make a tile look cheaper, and a tile with nothing
        // left to pay is left out.
        for (Condition* c : candidate->GetCondition()) cost += std::max(c->GetNeedResource(), 0);
        if (cost > 0) offers.push_back({cost, holder, candidate.get(), place});
      }
    // The stable sort keeps tiles of equal cost in scan order, so the hint doesn't jump between
    // them while the scan order stays the same.
    std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.cost < b.cost; });
    for (const Offer& o : offers)
      if (Goal g = Further(o.candidate->GetCondition(), o.place->Object(), "", 0); g.kind != Kind::None)
        return Guarded(g);
    return {};
  }

  /// Deliver when everything still asked is held; otherwise fetch the first shortfall.
  Goal Further(const std::vector<Condition*>& conditions, engine::SceneObject& place, const std::string& npc, int depth) {
    // Works on what is still owed, not on the full price. With 5 Wood owed and 3 held, it returns
    // at once with a goal for the 2 missing. Only when no condition falls short does the collected
    // list become the delivery text, and with nothing owed there is no goal.
    std::vector<std::pair<ResourceType, int>> pay;
    for (Condition* c : conditions) {
      const int need = c->GetNeedResource();
      if (need <= 0) continue;
      if (Held(c->GetResourceType()) < need) return Obtain(c->GetResourceType(), need - Held(c->GetResourceType()), depth);
      pay.emplace_back(c->GetResourceType(), need);
    }
    if (pay.empty()) return {};
    if (npc.empty()) return {Kind::Deliver, "Deliver " + Amounts(pay) + " to the highlighted place", &place};
    return {Kind::Deliver, "Bring " + Amounts(pay) + " to " + npc, &place};
  }

  // Tries the ways to get a resource from the most direct to the least: gather, craft, upgrade the
  // tool, trade. Machines, upgrades and traders call back here for their own inputs, so the goal
  // returned is the first step the player can take now, perhaps for a different resource than
  // `type`.
  Goal Obtain(ResourceType type, int amount, int depth) {
    if (depth > kDeepest) return {};
    Goal g = FromSource(type);
    if (g.kind != Kind::None) {
      g.text = "Gather " + std::to_string(amount) + " more " + Name(type);
      return g;
    }
    if (g = FromMachine(type, amount, depth); g.kind != Kind::None) return g;
    if (g = FromUpgrade(type, depth); g.kind != Kind::None) return g;
    return FromTrader(type, depth);
  }

  /// The nearest source of `type` the player's tool can work.
  Goal FromSource(ResourceType type) {
    const int tool = Tool(Player::GetWeaponByResourceType(type));
    ResourceController* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (ResourceController* source : scan_.sources) {
      // Sources above the tool's level or with less than one unit left are passed over.
      // FromUpgrade later looks at the level alone, so sources that are merely used up don't lead
      // to an upgrade hint.
      if (source->GetResourceType() != type || source->level > tool || source->Capacity() < 1.0f) continue;
      const float d = glm::distance(source->GetTransform().Position(), here_);
      if (d < nearest) nearest = d, best = source;
    }
    if (!best) return {};
    return {Kind::Gather, "Gather " + Name(type), &best->Object()};
  }

  Goal FromMachine(ResourceType type, int amount, int depth) {
    for (ResourceCraftMachine* machine : scan_.machines) {
      const ResourceCraftStationConfig* config = machine->craftStationConfig.get();
      if (!config) continue;
      int rate = 0;
      for (const auto& out : config->OutputExchangeRate())
        if (out.key == type) rate += out.value;
      if (rate <= 0) continue;
      // Rounds up to whole tasks: 5 wanted at 2 per task gives (5 + 2 - 1) / 2 = 3. With 4 of an
      // input per task that makes 12, yet holding 4 already gives the craft goal, while holding 3
      // sends the player for 1 more.
      const int tasks = (amount + rate - 1) / rate;
      for (const auto& in : config->InputExchangeRate())
        if (Held(in.key) < in.value * tasks) {
          // One task's worth is enough to start; fetch what even that lacks.
          if (Held(in.key) < in.value) return Obtain(in.key, in.value - Held(in.key), depth + 1);
        }
      return {Kind::Craft, "Make " + Name(type) + " at the " + machine->Name(), &machine->Object()};
    }
    return {};
  }

  /// Sources of `type` exist but ask for a better tool: upgrade it.
  Goal FromUpgrade(ResourceType type, int depth) {
    const WeaponType toolType = Player::GetWeaponByResourceType(type);
    const int tool = Tool(toolType);
    bool tooHard = false;
    for (ResourceController* source : scan_.sources)
      tooHard = tooHard || (source->GetResourceType() == type && source->level > tool);
    if (!tooHard) return {};
    for (WeaponCraftMachine* machine : scan_.forges) {
      const WeaponCraftStationConfig* config = machine->CurrentConfig();
      if (!config) continue;
      bool raises = false;
      // The output amount for a tool is compared as a level: a station whose current config gives
      // level 2 helps a player at level 1, but not one already at 2.
      for (const auto& out : config->OutputExchangeRate()) raises = raises || (out.key == toolType && out.value > tool);
      if (!raises) continue;
      for (const auto& in : config->InputExchangeRate())
        if (Held(in.key) < in.value) return Obtain(in.key, in.value - Held(in.key), depth + 1);
      return {Kind::Craft, "Upgrade your " + ToolName(toolType) + " at the " + machine->Name(), &machine->Object()};
    }
    return {};
  }

  // Reuses Further for the trader's price. A Deliver result means the whole price is held, so it
  // is reworded as a trade, with the list rebuilt because Further returns only text. Otherwise the
  // goal for the missing payment is passed on, or the next trader is tried if there is none.
  Goal FromTrader(ResourceType type, int depth) {
    for (ResourceOutNpc* npc : scan_.traders) {
      if (npc->IsCompleted() || npc->outputResourceType != type || npc->outputResourceSize <= 0) continue;
      Goal g = Further(npc->GetCondition(), npc->Object(), npc->Name(), depth + 1);
      if (g.kind == Kind::Deliver) {
        std::vector<std::pair<ResourceType, int>> pay;
        for (Condition* c : npc->GetCondition())
          if (c->GetNeedResource() > 0) pay.emplace_back(c->GetResourceType(), c->GetNeedResource());
        g.kind = Kind::Trade;
        g.text = "Trade " + Amounts(pay) + " with " + npc->Name() + " for " + Name(type);
      }
      if (g.kind != Kind::None) return g;
    }
    return {};
  }

  [[maybe_unused]] engine::Scene& scene_;
  Player& player_;
  const GoalHints::Scan& scan_;
  // Indexed by the integer value of the resource or weapon type, so a new enum value needs a
  // larger array here.
  std::array<int, 9> held_{};
  std::array<int, 3> tools_{};
  glm::vec3 here_{0.0f};
};

}  // namespace

GoalHints::Goal GoalHints::Choose(engine::Scene& scene, Player& player) {
  // Chooser keeps a reference to the temporary scan, which lives only until the end of this full
  // expression. Storing the Chooser in a variable would leave that reference dangling; Refresh
  // relies on the same rule.
  return Chooser(scene, player, Find(scene)).Choose();
}

GoalHints::Scan GoalHints::Find(engine::Scene& scene) {
  using engine::Registry;
  Scan scan;
  scan.holders = Registry<HexOpeningCondition>::Of(scene).Live();
  scan.npcs = Registry<ANpc>::Of(scene).Live();
  // Traders are picked out of the NPC list by cast, so they appear in both lists and can be a goal
  // themselves as well as a way to get a resource.
  for (ANpc* npc : scan.npcs)
    if (auto* trader = dynamic_cast<ResourceOutNpc*>(npc)) scan.traders.push_back(trader);
  scan.enemies = Registry<Enemy>::Of(scene).Live();
  scan.sources = Registry<ResourceController>::Of(scene).Live();
  scan.machines = Registry<ResourceCraftMachine>::Of(scene).Live();
  scan.forges = Registry<WeaponCraftMachine>::Of(scene).Live();
  scan.tutorial = Registry<TutorialAnalytics>::Of(scene).First();
  return scan;
}

void GoalHints::OnStart() {
  // A line assigned beforehand is kept. The stored setting changes its visibility only when an
  // entry exists, and the refresh fills in the text without waiting for the first frame.
  if (!line) line = Object().AddComponent<GoalLine>();
  // "0" (any kind, as `prefs set` may store it) hides the line and the marker.
  if (auto entry = engine::Prefs().Find(kShownKey)) line->shown = entry->value != "0";
  Refresh();
}

void GoalHints::OnFrame() {
  // A tutorial step reached shows in the next frame; other changes may lag a moment.
  TutorialAnalytics* tutorial = tutorial_.Get();
  // Without a tutorial the step is -1, the same value Refresh stores, so a level that has none
  // refreshes on the timer alone.
  const int step = tutorial ? tutorial->CurrentStep() : -1;
  if (engine::Time::GameTime() >= nextRefresh_ || step != lastStep_) Refresh();
}

void GoalHints::Refresh() {
  // The time and step are stored before the early return, so a missing line doesn't cause a new
  // attempt on each frame.
  nextRefresh_ = engine::Time::GameTime() + kRefreshSeconds;
  if (!tutorial_) tutorial_ = engine::Registry<TutorialAnalytics>::Of(GetScene()).First();
  lastStep_ = tutorial_ ? tutorial_->CurrentStep() : -1;
  GoalLine* out = line.Get();
  if (!out) return;
  if (!player_) player_ = engine::Registry<Player>::Of(GetScene()).First();
  Player* player = player_.Get();
  // Without a player the empty goal is still written, which clears the previous text and target.
  Goal goal = player ? Chooser(GetScene(), *player, Find(GetScene())).Choose() : Goal{};
  out->kind = goal.kind;
  // The heading is added only to a real goal, as in "Planet 7: Gather 2 more Wood", and never
  // stands alone.
  out->text = heading.empty() || goal.text.empty() ? goal.text : heading + ": " + goal.text;
  out->target = goal.target;
}
