/*
 * Picks the built-in player's next goal by working backwards from a delivery to whatever must be
 * fetched first. Refresh fills the component lists and has to run before Choose, because the
 * choices read those lists. Choose stores the holdings, tile, position and time in members that
 * the private steps share, then tries Fight and after it the demanders in order. Further turns a
 * shortfall into a call to Obtain, which can recurse through machine inputs, tool costs and NPC
 * prices. A Reserved array travels along so that one held unit is not promised to two needs, and a
 * goal of kind None tells the caller to try its next option.
 */
#include "app/autoplay/Planner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <glm/geometric.hpp>

#include "app/autoplay/TileRouter.h"
#include "combat/Enemy.h"
#include "combat/Weapon.h"
#include "core/Constants.h"
#include "crafting/ResourceCraftMachine.h"
#include "crafting/WeaponCraftMachine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "inventory/ResourceController.h"
#include "opening/ANpc.h"
#include "opening/HexOpeningCondition.h"
#include "opening/ResourceOutNpc.h"
#include "planet/Tile.h"
#include "player/Player.h"

namespace {

constexpr int kDeepest = 4;            // crafting chains deeper than this are not followed
constexpr int kRoutesPerKind = 4;      // reachability checks per resource kind and choice
constexpr double kReachValidFor = 3.0; // seconds a reachability answer is trusted
constexpr float kEnemyMargin = 1.0f;   // kept beyond an enemy's watch zone
constexpr float kSurfaceBand = 0.5f;   // how far a unit's feet may be from its tile's face and count as standing on it

std::size_t At(ResourceType type) { return static_cast<std::size_t>(type); }

// Absolute values keep a mirrored scale usable as a radius factor: (-2, 1, 1) gives 2.
float MaxComponent(const glm::vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

/// The listed components that still exist and are active, in list order.
template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& list) {
  // Raw pointers, meant for use at once: unlike the Refs they came from, they do not notice a
  // component going away.
  std::vector<T*> live;
  for (const auto& ref : list)
    if (T* c = ref.Get(); c && c->IsActiveAndEnabled()) live.push_back(c);
  return live;
}

}  // namespace

// Where a component of one most-derived kind holds each kind the planner lists (or none): the
// same for every component of that kind, so a refresh casts each kind once, not each component.
struct Planner::Kinds {
  // Zero cannot stand for "not this kind", since a component may sit at offset 0 of itself; no
  // real offset comes near this value.
  static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  struct Row {
    // The slot order is shared by three places: this array, the initialiser in For and the indices
    // 0 to 5 in Refresh. Change them together.
    std::ptrdiff_t at[6];
  };
  // Keyed by the address of the type_info. Should one type have two such objects, it merely gets a
  // second, equal row.
  std::unordered_map<const std::type_info*, Row> rows;

  template <class T>
  static std::ptrdiff_t OffsetOf(engine::Component* c) {
    // The distance is measured from the Component part to the T part of the same object. It
    // depends on the most-derived type alone, which is what makes it reusable for other components
    // of that type.
    T* t = dynamic_cast<T*>(c);
    return t ? reinterpret_cast<char*>(static_cast<void*>(t)) - reinterpret_cast<char*>(c) : kNone;
  }
  // `c` must not be null, as typeid reads the object's dynamic type. The returned reference
  // survives later insertions, because an unordered_map does not move its elements when it
  // rehashes; Refresh relies on this when it collects row pointers.
  const Row& For(engine::Component* c) {
    auto [it, fresh] = rows.try_emplace(&typeid(*c));
    if (fresh)
      it->second = Row{{OffsetOf<Enemy>(c), OffsetOf<ANpc>(c), OffsetOf<ResourceOutNpc>(c),
                        OffsetOf<ResourceController>(c), OffsetOf<ResourceCraftMachine>(c),
                        OffsetOf<WeaponCraftMachine>(c)}};
    return it->second;
  }
  template <class T>
  static void Add(engine::Component* c, std::ptrdiff_t at, std::vector<engine::Ref<T>>& into) {
    // Redoes the pointer adjustment dynamic_cast would make, using the stored offset. It is
    // correct only with an offset taken from a component of the same most-derived type.
    if (at != kNone) into.emplace_back(reinterpret_cast<T*>(reinterpret_cast<char*>(c) + at));
  }
};

// Both arguments are kept as references, so the scene and the router must outlive the planner.
Planner::Planner(engine::Scene& scene, TileRouter& router) : scene_(scene), router_(router) {}

// Defined here, where Kinds is complete, because destroying a unique_ptr needs the full type.
Planner::~Planner() = default;

// Rebuilds the component lists from nothing. Shunned targets, beaten enemies and cached
// reachability are left alone, so they carry over from one refresh to the next.
void Planner::Refresh() {
  enemies_.clear();
  npcs_.clear();
  outNpcs_.clear();
  sources_.clear();
  resourceMachines_.clear();
  weaponMachines_.clear();
  if (!kinds_) kinds_ = std::make_unique<Kinds>();
  std::vector<const Kinds::Row*> rows;
  for (engine::SceneObject* object : scene_.AllObjects()) {
    if (object->IsDestroying()) continue;
    // Per object, each list in the object's component order, as searching it kind by kind would.
    const auto& components = object->Components();
    if (components.empty()) continue;
    rows.clear();
    for (const auto& c : components) rows.push_back(&kinds_->For(c.get()));
    for (std::size_t i = 0; i < components.size(); ++i) Kinds::Add(components[i].get(), rows[i]->at[0], enemies_);
    for (std::size_t i = 0; i < components.size(); ++i) Kinds::Add(components[i].get(), rows[i]->at[1], npcs_);
    // A ResourceOutNpc is also an ANpc, so it lands in both NPC lists: once as a demander and once
    // as a supplier for FromNpc.
    for (std::size_t i = 0; i < components.size(); ++i) Kinds::Add(components[i].get(), rows[i]->at[2], outNpcs_);
    for (std::size_t i = 0; i < components.size(); ++i) Kinds::Add(components[i].get(), rows[i]->at[3], sources_);
    for (std::size_t i = 0; i < components.size(); ++i)
      Kinds::Add(components[i].get(), rows[i]->at[4], resourceMachines_);
    for (std::size_t i = 0; i < components.size(); ++i)
      Kinds::Add(components[i].get(), rows[i]->at[5], weaponMachines_);
  }
  // Runs parallel to sources_: entry i is the tile under source i, or -1 if none is found. The two
  // must be rebuilt together, since AvoidedTiles pairs them by index.
  sourceTiles_.clear();
  for (const auto& source : sources_)
    sourceTiles_.push_back(router_.Nearest(source->GetTransform().Position(), false));
}

Planner::Holdings Planner::Read(Player& player) {
  Holdings h;
  const InventoryState state = player.GetInventory().GetState();
  // Kinds missing from the inventory stay at 0, and keys beyond the array are dropped rather than
  // written out of bounds.
  for (const auto& p : state.resources)
    if (At(p.key) < h.resources.size()) h.resources[At(p.key)] = p.value;
  for (const auto& p : state.weapons)
    if (static_cast<std::size_t>(p.key) < h.tools.size()) h.tools[static_cast<std::size_t>(p.key)] = p.value;
  return h;
}

// Compares the number of blows each side needs, counting 2 x sword level per blow for the player
// and the weapon level per blow for the enemy. With sword 2 against 10 HP the player needs 3
// blows; with 7 HP against weapon level 2 it falls after 4, so it can win.
bool Planner::CanWin(const Holdings& held, int playerHp, const Enemy& enemy) {
  const int sword = held.Tool(WeaponType::Sword);
  if (sword <= 0 || playerHp <= 0) return false;
  // In 64 bits: a tool level read from a save may be anything up to INT_MAX.
  const std::int64_t enemyHp = std::max(enemy.GetCurrentHP(), 1);
  // Division rounded up: 10 HP at 4 per blow is (10 + 3) / 4 = 3.
  const std::int64_t toKill = (enemyHp + 2 * std::int64_t{sword} - 1) / (2 * std::int64_t{sword});
  // At least 1, so the division below cannot be by zero.
  const std::int64_t hit = std::max(enemy.weaponLevel, 1);
  const std::int64_t toFall = (playerHp + hit - 1) / hit;
  // Strictly fewer blows: a tie counts as a loss.
  return toKill < toFall;
}

// Returns one byte per tile, in router index order. A zone marks the tile nearest its position,
// the tile it is parented under and those whose face centre lies inside one of its sphere or box
// colliders. A tile that a collider covers at the edge but not at its centre is not marked by that
// collider.
std::vector<std::uint8_t> Planner::WaterTiles() const {
  std::vector<std::uint8_t> water(static_cast<std::size_t>(router_.TileCount()), 0);
  for (engine::SceneObject* zone : scene_.FindAllWithTag(Constants::Tags::WATER)) {
    const int under = router_.Nearest(zone->GetTransform().Position(), false);
    if (under >= 0) water[static_cast<std::size_t>(under)] = 1;
    if (Tile* tile = zone->GetComponentInParent<Tile>())
      if (int i = router_.IndexOf(tile); i >= 0) water[static_cast<std::size_t>(i)] = 1;
    const engine::Transform& t = zone->GetTransform();
    for (int i = 0; i < router_.TileCount(); ++i) {
      const glm::vec3 c = router_.CenterOf(i);
      for (auto* ball : zone->GetComponents<engine::SphereCollider>()) {
        // A sphere stays a sphere under uneven scale here, sized by the largest axis.
        const float r = ball->Radius() * MaxComponent(t.LossyScale());
        if (glm::distance(c, t.TransformPoint(ball->Center())) <= r) water[static_cast<std::size_t>(i)] = 1;
      }
      for (auto* box : zone->GetComponents<engine::BoxCollider>()) {
        // Tested in the zone's local space, so its rotation and scale are already undone and the
        // unscaled half size applies. A box of size (2, 1, 2) holds local points up to (1, 0.5, 1)
        // either way.
        const glm::vec3 local = t.InverseTransformPoint(c) - box->Center();
        const glm::vec3 half = box->Size() * 0.5f;
        if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z)
          water[static_cast<std::size_t>(i)] = 1;
      }
    }
  }
  return water;
}

std::vector<std::uint8_t> Planner::AvoidedTiles(Player& player, const std::vector<std::uint8_t>& water) const {
  std::vector<std::uint8_t> avoided = water;
  // Makes the list match the router, so the writes below stay in range and TileRouter::SetAvoided,
  // which ignores lists of another size, accepts the result.
  avoided.resize(static_cast<std::size_t>(router_.TileCount()), 0);
  // A source stands solid in its tile's middle, where walks between tile centres would run
  // into it: walks go round, and a source is worked from a tile beside it.
  for (std::size_t i = 0; i < sources_.size(); ++i)
    if (ResourceController* source = sources_[i].Get(); source && source->IsActiveAndEnabled() && sourceTiles_[i] >= 0)
      avoided[static_cast<std::size_t>(sourceTiles_[i])] = 1;
  const Holdings held = Read(player);
  for (Enemy* enemy : Live(enemies_)) {
    // Dead enemies and those the character can beat close off no ground, so the result changes
    // with its sword level and health.
    if (enemy->GetCurrentHP() <= 0 || CanWin(held, player.GetCurrentHP(), *enemy)) continue;
    // Fallback for an enemy without a sphere-shaped watch trigger; with the margin it keeps 4
    // units clear.
    float radius = 3.0f;
    if (TriggerObject* watch = enemy->watcherTrigger.Get())
      if (auto* ball = watch->Object().GetComponent<engine::SphereCollider>())
        radius = ball->Radius() * MaxComponent(watch->GetTransform().LossyScale());
    radius += kEnemyMargin;
    // Both the enemy's present position and its spawn point are kept clear, so the ground around
    // the spawn point stays closed while the enemy is away from it.
    std::vector<glm::vec3> spots{enemy->GetTransform().Position()};
    if (engine::SceneObject* home = enemy->spawnPoint.Get()) spots.push_back(home->GetTransform().Position());
    for (int i = 0; i < router_.TileCount(); ++i)
      for (const glm::vec3& s : spots)
        if (glm::distance(router_.CenterOf(i), s) <= radius) avoided[static_cast<std::size_t>(i)] = 1;
  }
  return avoided;
}

// An entry lapses by time and stays in the map: at `now` equal to its `until` the target is
// allowed again.
bool Planner::Shunned(const engine::SceneObject* target, double now) const {
  auto it = shunned_.find(target);
  return it != shunned_.end() && it->second > now;
}

// Reads now_, which Choose sets, so the answer is relative to the latest choice.
bool Planner::Usable(const engine::SceneObject& target) const {
  return target.ActiveInHierarchy() && !target.IsDestroying() && !Shunned(&target, now_);
}

// Takes the walkable tile nearest the target's direction, rejects it if its centre is too far off,
// then asks the router for a walk. A source's own tile is normally avoided, so the answer for a
// source is a tile beside it.
int Planner::ReachableTile(const engine::SceneObject& target, int here) {
  // Negative means not measured yet; the distance is worked out once from the spacing of
  // neighbouring tiles. An average spacing of 2 gives a reach of 3.
  if (reachDistance_ < 0.0f) {
    // About two tile widths: a target further than that from every walkable tile is out of reach.
    float sum = 0.0f;
    // Counts neighbour pairs. The limit of 64 is checked between tiles, so the last tile's
    // neighbours are still finished.
    int count = 0;
    for (int i = 0; i < router_.TileCount() && count < 64; ++i)
      for (int n : router_.NeighboursOf(i)) {
        sum += glm::distance(router_.CenterOf(i), router_.CenterOf(n));
        ++count;
      }
    reachDistance_ = count ? 1.5f * sum / static_cast<float>(count) : 2.0f;
  }
  // Saves a path search per question. An answer holds for the same starting tile until its time
  // runs out, and failures (-1) are remembered as well.
  auto it = reach_.find(&target);
  if (it != reach_.end() && it->second.from == here && it->second.until > now_) return it->second.tile;
  const glm::vec3 p = target.GetTransform().Position();
  int tile = router_.Nearest(p, true);
  if (tile >= 0 && glm::distance(router_.CenterOf(tile), p) > reachDistance_) tile = -1;
  // With no known starting tile the route check is skipped and distance alone decides.
  if (tile >= 0 && here >= 0 && router_.Route(here, tile).empty()) tile = -1;
  reach_[&target] = Reach{tile, here, now_ + kReachValidFor};
  return tile;
}

// An NPC without open conditions demands nothing and is left out. Within each of the three groups
// the list order is kept.
std::vector<Planner::Demand> Planner::Demands(const Holdings& held) const {
  std::vector<Demand> first, places, later;
  for (ANpc* npc : Live(npcs_)) {
    if (npc->IsCompleted()) continue;
    const std::vector<Condition*> open = npc->GetCondition();
    if (open.empty()) continue;
    // Adds up needs per kind, so conditions for the same resource are weighed together: needs of 3
    // and 4 with 5 held pass the first test but fail the second, as 7 are required.
    Reserved need{};
    bool affordable = true;
    for (Condition* c : open) {
      need[At(c->GetResourceType())] += c->GetNeedResource();
      affordable = affordable && held[c->GetResourceType()] >= need[At(c->GetResourceType())];
    }
    (affordable ? first : later).push_back(Demand{&npc->Object(), npc, npc});
  }
  for (const auto& ref : holders_) {
    HexOpeningCondition* holder = ref.Get();
    if (!holder || !holder->Object().ActiveInHierarchy()) continue;
    for (const auto& candidate : holder->tileForOpenings) {
      // A candidate without an input place, or with no conditions left, offers nowhere to deliver.
      InputPlace* place = holder->GetInputPlace(candidate.get());
      if (!place || candidate->GetCondition().empty()) continue;
      places.push_back(Demand{&place->Object(), candidate.get(), nullptr});
    }
  }
  first.insert(first.end(), places.begin(), places.end());
  first.insert(first.end(), later.begin(), later.end());
  return first;
}

// The members are set before anything else because Usable, ReachableTile and the From... steps
// read them. Fighting comes ahead of all errands.
Goal Planner::Choose(Player& player, int here, const glm::vec3& position, double now, const Goal& previous) {
  held_ = Read(player);
  here_ = here;
  position_ = position;
  now_ = now;
  previous_ = previous;

  if (Goal g = Fight(player); g.kind != Goal::Kind::None) return g;

  for (const Demand& demand : Demands(held_)) {
    if (!Usable(*demand.standAt)) continue;
    // Starts empty for each demander: what a failed attempt set aside must not shrink the stock
    // seen by the next.
    Reserved reserved{};
    Goal g = Further(demand, reserved, 0);
    // Wait counts as an answer too, so a demander whose goods are already on the way holds back
    // those after it.
    if (g.kind != Goal::Kind::None) return g;
  }
  return Goal{};
}

int Planner::GroundTile(const Enemy& enemy) const {
  if (enemy.GetCurrentHP() <= 0) return -1;
  const engine::Transform& body = enemy.GetTransform();
  // The position is taken to be one scaled unit above the feet along the body's up axis: with a y
  // scale of 1 and the body 11 from the planet's centre, upright feet are at 10.
  const glm::vec3 feet = body.Position() - body.Up() * body.LossyScale().y;
  // Searched among all tiles and checked for being open afterwards. A search of walkable tiles
  // alone would slide to an open neighbour and hide that the enemy stands on closed ground.
  const int tile = router_.Nearest(feet, false);
  if (tile < 0 || !router_.Open(tile)) return -1;
  const glm::vec3 centre = router_.PlanetCenter();
  const float surface = glm::distance(router_.CenterOf(tile), centre);
  // Heights are compared as distances from the planet's centre. With the face at 10, feet at 9.7
  // are on it, while feet at 9.3 are off by 0.7 and give -1.
  return std::abs(glm::distance(feet, centre) - surface) <= kSurfaceBand ? tile : -1;
}

// Returns the first enemy in list order that qualifies, not the nearest.
Goal Planner::Fight(Player& player) {
  const int hp = player.GetCurrentHP();
  for (Enemy* enemy : Live(enemies_)) {
    if (enemy->GetCurrentHP() <= 0) {
      // Defeat is noted when a choice sees the enemy at zero HP, so the record outlasts its
      // revival.
      beaten_.insert(enemy);
      continue;
    }
    const int there = GroundTile(*enemy);
    if (!CanWin(held_, hp, *enemy) || !Usable(enemy->Object()) || there < 0) continue;
    // Like a player, the character takes on a guard it can beat that comes for it, once; later it
    // only fights back when the guard draws its sword on it. A guard that merely follows is left
    // behind then: fighting every guard that revives near the character would never end.
    const bool chasing = enemy->target.Get() == &player.Object();
    const bool attacking = chasing && enemy->weapon && enemy->weapon->Visibility();
    // Three outcomes: an enemy with its weapon showing while it targets the character is fought;
    // one that only chases is fought unless beaten before; one that does not chase is passed over.
    if (!attacking && (!chasing || beaten_.count(enemy))) continue;
    Goal g;
    g.kind = Goal::Kind::Fight;
    g.target = &enemy->Object();
    return g;
  }
  return Goal{};
}

// Goes through the conditions in order, setting aside held stock, and returns the errand for the
// first shortfall that can be worked on. `reserved` may be changed even when None comes back, so
// callers pass a copy or a fresh array.
Goal Planner::Further(const Demand& demand, Reserved& reserved, int depth) {
  Goal wait;
  for (Condition* c : demand.demanding->GetCondition()) {
    const ResourceType kind = c->GetResourceType();
    const int need = c->GetNeedResource();
    if (need <= 0) continue;
    // With 5 held, 2 reserved and 4 needed, 3 are available: those 3 are reserved and Obtain is
    // asked for 1.
    const int avail = std::max(held_[kind] - reserved[At(kind)], 0);
    reserved[At(kind)] += std::min(avail, need);
    if (avail >= need) continue;
    Goal g = Obtain(kind, need - avail, reserved, depth);
    // Goods on the way need no errand, so the remaining conditions are looked at for something
    // useful to do meanwhile.
    if (g.kind == Goal::Kind::Wait) {
      wait = g;
      continue;
    }
    return g;  // an errand for this condition, or nothing: this demander cannot be furthered
  }
  // Some goods are still being made, so delivery has to wait even though the other conditions are
  // covered.
  if (wait.kind == Goal::Kind::Wait) return wait;
  if (ReachableTile(*demand.standAt, here_) < 0) return Goal{};
  Goal g;
  g.kind = Goal::Kind::Deliver;
  g.target = demand.standAt;
  return g;
}

// Amount already on its way: queued tasks times output per task, plus the balance of NPCs that pay
// out this kind. Three queued tasks at 2 each count as 6.
int Planner::Pending(ResourceType kind) const {
  int pending = 0;
  for (ResourceCraftMachine* machine : Live(resourceMachines_)) {
    ResourceCraftStation* station = machine->craftStation.Get();
    if (!station || !station->GetConfig()) continue;
    for (const auto& out : station->GetConfig()->OutputExchangeRate())
      if (out.key == kind) pending += station->CountTasks() * out.value;
  }
  for (ResourceOutNpc* npc : Live(outNpcs_))
    if (npc->outputResourceType == kind) pending += npc->Balance();
  return pending;
}

// Tries the ways from direct to roundabout: wait, gather, craft, upgrade the tool, serve an NPC.
// The first that yields a goal wins.
Goal Planner::Obtain(ResourceType kind, int amount, Reserved& reserved, int depth) {
  // Ends chains that feed on each other, such as two machines that each need the other's output.
  // Depths 0 to 4 are worked, 5 is refused.
  if (depth > kDeepest) return Goal{};
  const int pending = Pending(kind);
  if (pending >= amount) {
    Goal g;
    g.kind = Goal::Kind::Wait;
    return g;
  }
  // Only the rest is fetched: 10 needed with 4 pending leaves 6.
  amount -= pending;
  Goal g = FromSource(kind, amount);
  if (g.kind == Goal::Kind::None) g = FromMachine(kind, amount, reserved, depth);
  // Takes no amount: an upgrade produces none of the resource, it brings sources within the tool's
  // level.
  if (g.kind == Goal::Kind::None) g = FromUpgrade(kind, reserved, depth);
  if (g.kind == Goal::Kind::None) g = FromNpc(kind, reserved, depth);
  return g;
}

// Needs no reservations, as gathering uses up nothing held.
Goal Planner::FromSource(ResourceType kind, int amount) {
  const int tool = held_.Tool(Player::GetWeaponByResourceType(kind));
  if (tool <= 0) return Goal{};
  struct Option {
    ResourceController* source;
    int rank;
    float distance;
  };
  std::vector<Option> options;
  for (ResourceController* source : Live(sources_)) {
    if (source->GetResourceType() != kind || source->level > tool || !Usable(source->Object())) continue;
    // The source being worked stays first while it has stock; empty ones come last.
    const bool current = previous_.kind == Goal::Kind::Gather && previous_.target.Get() == &source->Object();
    // Rank goes before distance, so a stocked source far away beats an empty one close by, and the
    // source in hand beats a nearer one, which stops the character from switching midway.
    const int rank = source->Capacity() <= 0.0f ? 2 : (current ? 0 : 1);
    options.push_back({source, rank, glm::distance(source->GetTransform().Position(), position_)});
  }
  std::sort(options.begin(), options.end(), [](const Option& a, const Option& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.distance < b.distance;
  });
  // Each check may cost a path search, so only the best few are tried. If none of them can be
  // reached, Obtain moves on to its next way.
  int tries = 0;
  for (const Option& o : options) {
    if (tries++ >= kRoutesPerKind) break;
    if (ReachableTile(o.source->Object(), here_) < 0) continue;
    Goal g;
    g.kind = Goal::Kind::Gather;
    g.target = &o.source->Object();
    g.resource = kind;
    // A total to hold, not an amount to gather: with 5 held and 3 more wanted, work goes on until
    // 8.
    g.untilCount = held_[kind] + amount;
    return g;
  }
  return Goal{};
}

// Stops at the first input that falls short; later inputs are neither reserved nor checked.
// Missing also covers a Wait goal. `trial` keeps partial reservations whatever the result, and
// callers discard it on Unobtainable.
Planner::Inputs Planner::ReserveInputs(const std::vector<Pair<ResourceType, int>>& rates, int tasks,
                                       Reserved& trial, int depth, Goal& obtain) {
  for (const auto& in : rates) {
    const int need = tasks * in.value;
    const int avail = std::max(held_[in.key] - trial[At(in.key)], 0);
    trial[At(in.key)] += std::min(avail, need);
    if (avail >= need) continue;
    obtain = Obtain(in.key, need - avail, trial, depth + 1);
    return obtain.kind == Goal::Kind::None ? Inputs::Unobtainable : Inputs::Missing;
  }
  return Inputs::Held;
}

Goal Planner::FromMachine(ResourceType kind, int amount, Reserved& reserved, int depth) {
  for (ResourceCraftMachine* machine : Live(resourceMachines_)) {
    const ResourceCraftStationConfig* config = machine->craftStationConfig.get();
    if (!config || !Usable(machine->Object())) continue;
    // Sums the outputs of this kind, in case a recipe lists it more than once.
    int rate = 0;
    for (const auto& out : config->OutputExchangeRate())
      if (out.key == kind) rate += out.value;
    // Also keeps the division below from dividing by zero.
    if (rate <= 0) continue;
    // Rounded up to whole tasks: 7 wanted at 3 per task takes 3 tasks and makes 9.
    const int tasks = (amount + rate - 1) / rate;
    // Worked on as a copy, so a machine that turns out to be no use leaves the caller's
    // reservations as they were.
    Reserved trial = reserved;
    Goal obtain;
    const Inputs inputs = ReserveInputs(config->InputExchangeRate(), tasks, trial, depth, obtain);
    if (inputs == Inputs::Missing) {
      reserved = trial;
      return obtain;
    }
    // The machine's own reachability matters once the inputs are held; before that the errand
    // leads elsewhere.
    if (inputs == Inputs::Unobtainable || ReachableTile(machine->Object(), here_) < 0) continue;
    reserved = trial;
    Goal g;
    g.kind = Goal::Kind::Craft;
    g.target = &machine->Object();
    g.resource = kind;
    g.tasks = tasks;
    return g;
  }
  return Goal{};
}

Goal Planner::FromUpgrade(ResourceType kind, Reserved& reserved, int depth) {
  const WeaponType toolType = Player::GetWeaponByResourceType(kind);
  const int tool = held_.Tool(toolType);
  // 0 means no usable source was found; real levels are raised to at least 1 so they cannot be
  // mistaken for it.
  int lowest = 0;
  for (ResourceController* source : Live(sources_))
    if (source->GetResourceType() == kind && Usable(source->Object()))
      lowest = lowest == 0 ? std::max(source->level, 1) : std::min(lowest, std::max(source->level, 1));
  // If the tool already works the lowest source, a better one would not open this resource up, so
  // other ways are left to try.
  if (lowest == 0 || lowest <= tool) return Goal{};
  for (WeaponCraftMachine* machine : Live(weaponMachines_)) {
    WeaponCraftStation* station = machine->craftStation.Get();
    const WeaponCraftStationConfig* config = machine->CurrentConfig();
    if (!station || !config || !station->IsActive() || !Usable(machine->Object())) continue;
    bool raises = false;
    // Any raise counts, even one that falls short of the source: from level 1 towards a level 3
    // source, a machine giving 2 is accepted as a step.
    for (const auto& out : config->OutputExchangeRate()) raises = raises || (out.key == toolType && out.value > tool);
    if (!raises) continue;
    // A running station is already producing the upgrade, so no second set of inputs is gathered.
    if (station->IsRun()) {
      Goal g;
      g.kind = Goal::Kind::Wait;
      return g;
    }
    Reserved trial = reserved;
    Goal obtain;
    const Inputs inputs = ReserveInputs(config->InputExchangeRate(), 1, trial, depth, obtain);
    if (inputs == Inputs::Missing) {
      reserved = trial;
      return obtain;
    }
    if (inputs == Inputs::Unobtainable || ReachableTile(machine->Object(), here_) < 0) continue;
    reserved = trial;
    Goal g;
    g.kind = Goal::Kind::Upgrade;
    g.target = &machine->Object();
    return g;
  }
  return Goal{};
}

// Treats the NPC's price as one more demand, so the goal may be a delivery to it or an errand for
// what it asks. The added depth ends loops where NPCs pay in what each other wants.
Goal Planner::FromNpc(ResourceType kind, Reserved& reserved, int depth) {
  for (ResourceOutNpc* npc : Live(outNpcs_)) {
    if (npc->IsCompleted() || npc->outputResourceType != kind || npc->outputResourceSize <= 0) continue;
    if (!Usable(npc->Object())) continue;
    Reserved trial = reserved;
    Goal g = Further(Demand{&npc->Object(), npc, npc}, trial, depth + 1);
    if (g.kind != Goal::Kind::None) {
      reserved = trial;
      return g;
    }
  }
  return Goal{};
}
