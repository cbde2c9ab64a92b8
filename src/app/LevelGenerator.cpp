// Makes new planets. The layout is a start area (the character's tile and the six around it,
// with the first sources, the machines and the first holder) with a pond beside it, one chain
// of hidden tiles leading on from there, and hidden alcoves beside the chain holding what the
// chain asks for next: sources (some guarded) and the trader; the scientist ends the chain.
// Every choice is drawn from one seeded source and made on tile numbers; everything off the
// play area is a wall, coloured by biome region.
#include "app/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <random>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/Geometry.h"
#include "planet/TileLayout.h"

namespace {

using Json = nlohmann::json;

// Our own mapping from the standard's fully specified engine: the same draws with any library.
class Draws {
 public:
  Draws(std::uint32_t seed, int subSeed) {
    std::seed_seq seq{seed, static_cast<std::uint32_t>(subSeed), 0x68657870u};
    engine_.seed(seq);
  }
  /// Uniform in [0, n); 0 when n <= 1.
  int Below(int n) {
    if (n <= 1) return 0;
    const std::uint64_t span = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    std::uint64_t draw = engine_();
    while (draw >= limit) draw = engine_();
    return static_cast<int>(draw % span);
  }
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
      std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(Below(i + 1))]);
  }

 private:
  std::mt19937 engine_;
};

/// Rounded to four decimals, so the text does not carry a float's long tail.
double Round4(double value) { return std::round(value * 10000.0) / 10000.0; }

}  // namespace

PlanetTopology PlanetTiles(int detail) {
  std::vector<glm::vec3> vectors;
  std::vector<int> indices;
  Geometry::Icosahedron(vectors, indices);
  for (int i = 0; i < detail; ++i) Geometry::Subdivide(vectors, indices, true);
  for (glm::vec3& v : vectors) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = length > 0.0f ? v / length : glm::vec3(0.0f);
  }
  TileLayout layout;
  layout.Build(vectors, indices);
  PlanetTopology topology;
  topology.neighbours.resize(static_cast<std::size_t>(layout.Count()));
  for (int i = 0; i < layout.Count(); ++i) {
    const auto n = layout.Neighbors(i);
    topology.neighbours[static_cast<std::size_t>(i)].assign(n.begin(), n.end());
    topology.up.push_back(layout.Position(i));
  }
  return topology;
}

namespace {

struct Biome {
  const char* ground;
  const char* wall;
};
constexpr Biome kBiomes[] = {
    {"#5b9e4c", "#7f8a8c"},  // meadow and grey rock
    {"#c9b27c", "#a8744f"},  // desert and red sandstone
    {"#dfe6e8", "#8d99a6"},  // snow and blue slate
    {"#3f7a3a", "#6b5a45"},  // forest and dark earth
};
constexpr const char* kWaterColor = "#3f7fbf";

enum class Feature { BlueGem, Cactus, Wood, Iron, RedGem, Stone, Trader, GreenGem };

constexpr int kTraderPayout = 2;

struct SizePlan {
  int chain;                     // hidden tiles along the chain, the scientist's last
  std::vector<Feature> features; // in the order they appear along it
  std::vector<Feature> guarded;  // sources a guard stands beside; their tiles open later
};

SizePlan PlanFor(PlanetSize size) {
  using F = Feature;
  switch (size) {
    case PlanetSize::Small: return {4, {F::BlueGem, F::Cactus, F::Iron, F::RedGem, F::Trader, F::GreenGem}, {F::Cactus, F::Iron}};
    case PlanetSize::Medium:
      return {6, {F::BlueGem, F::Cactus, F::Wood, F::Iron, F::RedGem, F::Stone, F::Trader, F::GreenGem},
              {F::Wood, F::Stone}};
    case PlanetSize::Large:
      return {9, {F::BlueGem, F::Cactus, F::Wood, F::Iron, F::RedGem, F::Stone, F::Trader, F::GreenGem},
              {F::Wood, F::Iron, F::Stone}};
  }
  return {};
}

// What stands on a tile of the play area.
enum class Role { None, Start, Ground, Holder, Source, Machine, Npc, Water };

struct Alcove {
  int tile = -1;
  bool hidden = false;
  Feature feature = Feature::BlueGem;
};

struct ChainTile {
  int tile = -1;
  std::vector<Alcove> alcoves;
};

class Builder {
 public:
  Builder(const GenerateOptions& options, int subSeed, const GenerateProgress& progress)
      : options_(options), draws_(options.seed, subSeed), subSeed_(subSeed), progress_(progress),
        plan_(PlanFor(options.size)), topology_(PlanetTiles(options.detail)), neighbours_(topology_.neighbours),
        count_(static_cast<int>(neighbours_.size())), step_(static_cast<std::size_t>(count_), -1),
        role_(static_cast<std::size_t>(count_), Role::None), hidden_(static_cast<std::size_t>(count_), false) {}

  std::optional<Json> Build() {
    Say("regions and walls");
    Regions();
    // A start that leaves no room for the chain is drawn again from the same source.
    for (int attempt = 0; attempt < 40; ++attempt) {
      Reset();
      if (!StartArea()) continue;
      if (!Chain()) continue;
      if (!Water()) continue;
      Say("start area on tile " + std::to_string(start_) + ", a chain of " + std::to_string(chain_.size()) +
          " hidden tiles, " + std::to_string(HiddenCount()) + " hidden in all");
      Say("sources, machines, NPCs, guards, water and analytics");
      return Document();
    }
    Say("no room for the layout");
    return std::nullopt;
  }

 private:
  // ---- progress ---------------------------------------------------------------------------
  void Say(const std::string& what) const {
    if (progress_)
      progress_("generate: planet " + std::to_string(options_.seed) + " (" + PlanetSizeName(options_.size) +
                ", detail " + std::to_string(options_.detail) + ", sub-seed " + std::to_string(subSeed_) + "): " + what);
  }

  const std::vector<int>& N(int tile) const { return neighbours_[static_cast<std::size_t>(tile)]; }
  bool Used(int tile) const { return step_[static_cast<std::size_t>(tile)] >= 0; }
  void Use(int tile, int step, Role role, bool hidden = false) {
    step_[static_cast<std::size_t>(tile)] = step;
    role_[static_cast<std::size_t>(tile)] = role;
    hidden_[static_cast<std::size_t>(tile)] = hidden;
  }
  int HiddenCount() const { return static_cast<int>(std::count(hidden_.begin(), hidden_.end(), true)); }

  /// An open tile reached at `step` must not let anything be walked to before the chain gets
  /// there: beside its `parent` it touches only open tiles reached at the same step and hidden
  /// tiles that open no earlier.
  bool OpenFits(int tile, int step, int parent) const {
    if (Used(tile)) return false;
    for (int n : N(tile)) {
      if (n == parent || !Used(n)) continue;
      const int other = step_[static_cast<std::size_t>(n)];
      if (hidden_[static_cast<std::size_t>(n)] ? other < step : other != step) return false;
    }
    return true;
  }

  // ---- biome regions -----------------------------------------------------------------------
  void Regions() {
    const int regions = 3 + draws_.Below(2);
    std::vector<int> biomes{0, 1, 2, 3};
    draws_.Shuffle(biomes);
    biomes.resize(static_cast<std::size_t>(regions));
    biomes_ = biomes;
    region_.assign(static_cast<std::size_t>(count_), -1);
    // Grown from random seeds breadth-first, tile numbers breaking ties: regions of similar size.
    std::deque<int> queue;
    for (int r = 0; r < regions; ++r) {
      int seed = draws_.Below(count_);
      while (region_[static_cast<std::size_t>(seed)] >= 0) seed = (seed + 1) % count_;
      region_[static_cast<std::size_t>(seed)] = r;
      queue.push_back(seed);
    }
    while (!queue.empty()) {
      const int t = queue.front();
      queue.pop_front();
      for (int n : N(t))
        if (region_[static_cast<std::size_t>(n)] < 0) {
          region_[static_cast<std::size_t>(n)] = region_[static_cast<std::size_t>(t)];
          queue.push_back(n);
        }
    }
    // Walls of one region share a height, with a little variation per tile.
    wallHeight_.assign(static_cast<std::size_t>(regions), 0);
    for (int& h : wallHeight_) h = 5 + draws_.Below(3);  // in 0.05 steps at detail 2
  }

  // ---- the start area ----------------------------------------------------------------------
  void Reset() {
    std::fill(step_.begin(), step_.end(), -1);
    std::fill(role_.begin(), role_.end(), Role::None);
    std::fill(hidden_.begin(), hidden_.end(), false);
    chain_.clear();
    water_.clear();
    ring_.clear();
  }

  bool StartArea() {
    start_ = draws_.Below(count_);
    if (N(start_).size() != 6) return false;  // the twelve five-sided tiles leave no room
    // The character's reach (its locator) rides higher or lower with where its start tile faces
    // (half a unit times the tile's -z); only from tiles facing +z enough does it sit low enough
    // to touch input places and low rocks. A wide margin keeps this choice the same everywhere.
    if (topology_.up[static_cast<std::size_t>(start_)].z < 0.3f) return false;
    Use(start_, 0, Role::Start);
    ring_ = N(start_);
    draws_.Shuffle(ring_);
    // Wood, stone, sawmill, forge, kiln and the first holder around the character.
    const Role roles[] = {Role::Source, Role::Source, Role::Machine, Role::Machine, Role::Machine, Role::Holder};
    for (std::size_t i = 0; i < ring_.size(); ++i) Use(ring_[i], 0, roles[i]);
    return true;
  }

  int Distance(int from, int to) const {
    std::vector<int> d(static_cast<std::size_t>(count_), -1);
    std::deque<int> queue{from};
    d[static_cast<std::size_t>(from)] = 0;
    while (!queue.empty()) {
      const int t = queue.front();
      queue.pop_front();
      if (t == to) return d[static_cast<std::size_t>(t)];
      for (int n : N(t))
        if (d[static_cast<std::size_t>(n)] < 0) {
          d[static_cast<std::size_t>(n)] = d[static_cast<std::size_t>(t)] + 1;
          queue.push_back(n);
        }
    }
    return -1;
  }

  // ---- the chain ---------------------------------------------------------------------------
  /// Which chain place (1-based) each feature's alcove hangs off: spread evenly over all but the
  /// last, which the scientist holds.
  std::vector<int> FeaturePlaces() const {
    const int spots = plan_.chain - 1;
    const int features = static_cast<int>(plan_.features.size());
    std::vector<int> places;
    for (int i = 0; i < features; ++i) places.push_back(1 + i * spots / features);
    return places;
  }

  bool Chain() {
    const std::vector<int> places = FeaturePlaces();
    int previous = ring_.back();  // the first holder
    for (int k = 1; k <= plan_.chain; ++k) {
      // The next tile: a free neighbour, preferably leading away from the start and with room.
      std::vector<int> options;
      for (int n : N(previous))
        if (!Used(n)) options.push_back(n);
      draws_.Shuffle(options);
      int best = -1, bestScore = -1;
      for (int n : options) {
        int room = 0;
        for (int m : N(n)) room += Used(m) ? 0 : 1;
        // Room first; then the shorter walk back to the machines at the start.
        const int score = room * 8 - std::min(Distance(start_, n), 7);
        if (score > bestScore) best = n, bestScore = score;
      }
      if (best < 0) return false;
      Use(best, k, k == plan_.chain ? Role::Npc : Role::Holder, true);
      ChainTile link{best, {}};
      chain_.push_back(link);
      previous = best;
    }
    // Alcoves beside the chain tiles, once the chain itself stands.
    for (std::size_t f = 0; f < plan_.features.size(); ++f) {
      const int k = places[f];
      ChainTile& link = chain_[static_cast<std::size_t>(k - 1)];
      Alcove alcove;
      alcove.feature = plan_.features[f];
      // Every alcove is a hidden tile of its own: what stands there takes part in play only
      // once the chain has got there (a source on open ground beside a closed tile would look
      // within reach from the tile before it).
      std::vector<int> options;
      for (int n : N(link.tile))
        if (!Used(n)) options.push_back(n);
      if (options.empty()) return false;
      alcove.tile = options[static_cast<std::size_t>(draws_.Below(static_cast<int>(options.size())))];
      alcove.hidden = true;
      Use(alcove.tile, k, alcove.feature == Feature::Trader ? Role::Npc : Role::Source, alcove.hidden);
      link.alcoves.push_back(alcove);
    }
    return true;
  }

  // ---- water -------------------------------------------------------------------------------
  /// A pond of two tiles beside the start area.
  bool Water() {
    std::vector<int> options;
    for (int r : ring_)
      for (int n : N(r))
        if (OpenFits(n, 0, -1) && std::find(options.begin(), options.end(), n) == options.end()) options.push_back(n);
    draws_.Shuffle(options);
    for (int first : options) {
      for (int second : N(first)) {
        if (second == first || !OpenFits(second, 0, -1)) continue;
        Use(first, 0, Role::Water);
        Use(second, 0, Role::Water);
        water_ = {first, second};
        return true;
      }
    }
    return false;
  }

  // ---- the document ------------------------------------------------------------------------
  double Scale() const { return 12.0 * std::pow(2.0, options_.detail - 2); }
  int GroundGroup(int tile) const { return 2 * region_[static_cast<std::size_t>(tile)]; }
  int WallGroup(int tile) const { return 2 * region_[static_cast<std::size_t>(tile)] + 1; }
  int WaterGroup() const { return 2 * static_cast<int>(biomes_.size()); }

  static Json Amount(const char* resource, int amount) { return {{"resource", resource}, {"amount", amount}}; }

  /// How a hit on a source of `resource` feels and looks: soft and dull on wood and cactus,
  /// sharp on stone, ore and gems; bits in the material's colour.
  static void Feel(Json& source) {
    const std::string r = source["resource"].get<std::string>();
    struct Look {
      const char* resource;
      double amplitude, freq, duration;
      int particles;
      const char* color;  // nullptr: the resource's own
      int shake;
      double offsetY;
    };
    static const Look kLooks[] = {
        {"Wood", 0.45, 0.35, 0.06, 10, "#b5803f", 5, 0.5},  {"Stone", 0.55, 0.8, 0.04, 9, "#9aa3a6", 3, 0.5},
        {"Cactus", 0.35, 0.4, 0.05, 8, nullptr, 4, 0.7},    {"Iron", 0.6, 0.9, 0.05, 9, "#d98c5f", 3, 0.5},
        {"BlueGem", 0.5, 1.0, 0.03, 12, nullptr, 3, 0.5},   {"RedGem", 0.5, 1.0, 0.03, 12, nullptr, 3, 0.5},
        {"GreenGem", 0.5, 1.0, 0.03, 12, nullptr, 3, 0.5},
    };
    for (const Look& l : kLooks) {
      if (r != l.resource) continue;
      source["haptic"] = {{"amplitude", l.amplitude}, {"freq", l.freq}, {"duration", l.duration}};
      source["hitEffect"] = {{"particles", l.particles}, {"shake", l.shake}, {"offsetY", l.offsetY}};
      if (l.color) source["hitEffect"]["color"] = l.color;
    }
  }

  Json Planet() {
    Json colors = Json::array();
    for (int b : biomes_) {
      colors.push_back(kBiomes[b].ground);
      colors.push_back(kBiomes[b].wall);
    }
    colors.push_back(kWaterColor);
    Json tiles = Json::array();
    const double factor = std::pow(2.0, options_.detail - 2);
    for (int t = 0; t < count_; ++t) {
      Json entry = {{"tile", t}};
      if (!Used(t)) {
        // A wall: raised out of reach, its height varying a step around its region's.
        const int steps = wallHeight_[static_cast<std::size_t>(region_[static_cast<std::size_t>(t)])] + draws_.Below(3) - 1;
        entry["group"] = WallGroup(t);
        entry["height"] = Round4(0.05 * steps / factor);
        entry["walkable"] = false;
      } else if (role_[static_cast<std::size_t>(t)] == Role::Water) {
        entry["group"] = WaterGroup();
      } else if (GroundGroup(t) != 0) {
        entry["group"] = GroundGroup(t);
      } else {
        continue;
      }
      tiles.push_back(entry);
    }
    return {{"detailLevel", options_.detail}, {"planetScale", Round4(Scale())}, {"groupColors", colors}, {"tiles", tiles}};
  }

  /// What a feature adds that the next chain tile asks for: the gems, the kiln's iron (the cactus
  /// feeds it), the trader's eggs. The extra wood and stone sources only add supply.
  static const char* Yield(Feature f) {
    switch (f) {
      case Feature::BlueGem: return "BlueGem";
      case Feature::Cactus: return "Iron";
      case Feature::Iron: return "Iron";
      case Feature::RedGem: return "RedGem";
      case Feature::Trader: return "WhiteEgg";
      case Feature::GreenGem: return "GreenGem";
      case Feature::Wood:
      case Feature::Stone: return nullptr;
    }
    return nullptr;
  }

  /// The conditions of the candidate that opens chain tile `k` (1-based): a staple (wood, stone,
  /// planks in turn), growing along the chain, and what the alcoves of the tile before it added.
  Json ChainConditions(int k) const {
    std::vector<std::pair<const char*, int>> asked;
    if (k >= 2)
      for (const Alcove& a : chain_[static_cast<std::size_t>(k - 2)].alcoves)
        if (const char* r = Yield(a.feature))
          if (std::none_of(asked.begin(), asked.end(), [&](const auto& x) { return std::string_view(x.first) == r; }))
            asked.emplace_back(r, std::string_view(r) == "WhiteEgg" ? kTraderPayout : 2);
    static const char* const kStaples[] = {"Wood", "Stone", "Plank"};
    const char* staple = kStaples[static_cast<std::size_t>((k - 1) % 3)];
    // Planks cost two wood and the sawmill's time each: they grow slower.
    const int amount = std::string_view(staple) == "Plank" ? 2 + k / 4 : 3 + k / 2;
    Json conditions = Json::array({Amount(staple, amount)});
    for (const auto& a : asked) conditions.push_back(Amount(a.first, a.second));
    return conditions;
  }

  Json Document() {
    Json level;
    level["scene"] = GeneratedSceneName(options_);
    level["generator"] = {{"seed", options_.seed}, {"subSeed", subSeed_}, {"size", PlanetSizeName(options_.size)}};
    level["planet"] = Planet();

    // Hidden tiles and the opening map, in the order play opens them.
    Json hidden = Json::array();
    Json holders = Json::array();
    std::vector<int> hiddenAlcoves;
    for (const ChainTile& link : chain_) {
      hidden.push_back(link.tile);
      for (const Alcove& a : link.alcoves)
        if (a.hidden) {
          hidden.push_back(a.tile);
          hiddenAlcoves.push_back(a.tile);
        }
    }
    holders.push_back({{"tile", ring_.back()},
                       {"candidates", Json::array({{{"nextTile", chain_[0].tile}, {"conditions", ChainConditions(1)}}})}});
    for (std::size_t i = 0; i + 1 < chain_.size(); ++i) {
      const ChainTile& link = chain_[i];
      const int k = static_cast<int>(i) + 1;
      Json candidates = Json::array();
      Json next = {{"nextTile", chain_[i + 1].tile}};
      // The next tile waits for the alcoves that hold what it asks for; the last for every one.
      Json required = Json::array();
      if (i + 2 == chain_.size()) {
        for (int t : hiddenAlcoves) required.push_back(t);
      } else {
        for (const Alcove& a : link.alcoves)
          if (a.hidden) required.push_back(a.tile);
      }
      if (!required.empty()) next["requiredTiles"] = required;
      next["conditions"] = ChainConditions(k + 1);
      candidates.push_back(next);
      int cheap = 0;
      for (const Alcove& a : link.alcoves) {
        if (!a.hidden) continue;
        const char* r = (cheap++ + k) % 2 == 0 ? "Wood" : "Stone";
        candidates.push_back({{"nextTile", a.tile}, {"conditions", Json::array({Amount(r, 2 + k / 2)})}});
      }
      holders.push_back({{"tile", link.tile}, {"candidates", candidates}});
    }
    level["hiddenTiles"] = hidden;
    level["holders"] = holders;

    // Sources: wood and stone at the start, the rest in the alcoves.
    Json sources = Json::array();
    sources.push_back({{"tile", ring_[0]}, {"resource", "Wood"}, {"capacity", 60}});
    sources.push_back({{"tile", ring_[1]}, {"resource", "Stone"}, {"capacity", 60}});
    const Alcove* trader = nullptr;
    for (const ChainTile& link : chain_)
      for (const Alcove& a : link.alcoves) {
        switch (a.feature) {
          case Feature::BlueGem: sources.push_back({{"tile", a.tile}, {"resource", "BlueGem"}, {"capacity", 30}, {"level", 1}}); break;
          case Feature::Cactus: sources.push_back({{"tile", a.tile}, {"resource", "Cactus"}, {"capacity", 30}}); break;
          case Feature::Wood: sources.push_back({{"tile", a.tile}, {"resource", "Wood"}, {"capacity", 80}}); break;
          case Feature::Iron: sources.push_back({{"tile", a.tile}, {"resource", "Iron"}, {"capacity", 30}}); break;
          // Past the forge, which raises the pick these need.
          case Feature::RedGem: sources.push_back({{"tile", a.tile}, {"resource", "RedGem"}, {"capacity", 30}, {"level", 2}}); break;
          case Feature::Stone: sources.push_back({{"tile", a.tile}, {"resource", "Stone"}, {"capacity", 80}}); break;
          case Feature::GreenGem: sources.push_back({{"tile", a.tile}, {"resource", "GreenGem"}, {"capacity", 30}, {"level", 3}}); break;
          case Feature::Trader: trader = &a; break;
        }
      }
    for (Json& source : sources) Feel(source);
    level["sources"] = sources;
    level["player"] = {{"tile", start_}};

    level["craftMachines"] = Json::array({
        {{"name", "Sawmill"}, {"kind", "resource"}, {"tile", ring_[2]}, {"time", 1.5},
         {"input", Json::array({Amount("Wood", 2)})}, {"output", Json::array({Amount("Plank", 1)})},
         {"animation", {{"motion", "saw"}, {"strokes", 3}}}},
        {{"name", "Kiln"}, {"kind", "resource"}, {"tile", ring_[4]}, {"time", 2},
         {"input", Json::array({Amount("Stone", 2), Amount("Cactus", 1)})}, {"output", Json::array({Amount("Iron", 1)})},
         {"animation", {{"motion", "press"}, {"strokes", 2}}}},
        {{"name", "Forge"}, {"kind", "weapon"}, {"tile", ring_[3]}, {"levels", Json::array({
             {{"time", 3}, {"input", Json::array({Amount("Stone", 3), Amount("BlueGem", 1)})},
              {"output", Json::array({{{"weapon", "Pick"}, {"level", 2}}})}},
             {{"time", 4}, {"input", Json::array({Amount("Stone", 4), Amount("RedGem", 1)})},
              {"output", Json::array({{{"weapon", "Pick"}, {"level", 3}}})}}})},
         {"animation", {{"motion", "hammer"}, {"strokes", 3}}}, {"camera", {{"distance", 6.5}, {"pitch", 40}}}},
    });

    Json npcs = Json::array();
    if (trader)
      npcs.push_back({{"name", "Trader"}, {"kind", "trader"}, {"tile", trader->tile},
                      {"conditions", Json::array({Amount("Cactus", 2)})}, {"payout", Amount("WhiteEgg", kTraderPayout)},
                      {"camera", {{"distance", 6}, {"pitch", 36}}}});
    const int scale = 1 + std::max(1, static_cast<int>(options_.size));
    npcs.push_back({{"name", "Scientist"}, {"kind", "scientist"}, {"tile", chain_.back().tile},
                    {"conditions", Json::array({Amount("GreenGem", 2), Amount("Plank", scale), Amount("Iron", scale)})},
                    {"camera", {{"distance", 6.5}, {"pitch", 38}, {"blendTime", 1.2}}}});
    level["npcs"] = npcs;

    Json enemies = Json::array();
    // Off the chain, where the character passes only for what the guard keeps; slow to come back.
    for (const ChainTile& link : chain_)
      for (const Alcove& a : link.alcoves)
        if (a.hidden && std::find(plan_.guarded.begin(), plan_.guarded.end(), a.feature) != plan_.guarded.end())
          enemies.push_back({{"name", "Guard " + std::to_string(enemies.size() + 1)}, {"tile", a.tile},
                             {"weaponLevel", 1}, {"watchRadius", 2.0}, {"fullHP", 10}, {"reviveTime", 30},
                             {"hitEffect", {{"particles", 10}, {"color", "#ffd166"}}}});
    level["enemies"] = enemies;

    Json water = Json::array();
    for (int t : water_) water.push_back({{"tile", t}});
    level["water"] = water;

    level["analytics"] = {{"timer", true},
                          {"progress", hidden},
                          {"tutorial", {{"firstOpenTile", chain_[0].tile}, {"climberTile", chain_[1].tile}, {"woodTarget", 10}}},
                          {"fps", true},
                          {"reviews", "store"}};
    return level;
  }

  const GenerateOptions options_;
  Draws draws_;
  const int subSeed_;
  const GenerateProgress& progress_;
  const SizePlan plan_;
  const PlanetTopology topology_;
  const std::vector<std::vector<int>>& neighbours_;
  const int count_;
  std::vector<int> step_;
  std::vector<Role> role_;
  std::vector<bool> hidden_;
  std::vector<int> region_;
  std::vector<int> biomes_;
  std::vector<int> wallHeight_;
  int start_ = -1;
  std::vector<int> ring_;
  std::vector<ChainTile> chain_;
  std::vector<int> water_;
};

}  // namespace

const char* PlanetSizeName(PlanetSize size) {
  switch (size) {
    case PlanetSize::Small: return "small";
    case PlanetSize::Medium: return "medium";
    case PlanetSize::Large: return "large";
  }
  return "medium";
}

std::optional<PlanetSize> ParsePlanetSize(const std::string& name) {
  for (PlanetSize s : {PlanetSize::Small, PlanetSize::Medium, PlanetSize::Large})
    if (name == PlanetSizeName(s)) return s;
  return std::nullopt;
}

std::string GeneratedSceneName(const GenerateOptions& options) {
  std::string name = "planet-" + std::to_string(options.seed);
  if (options.size != PlanetSize::Medium || options.detail != 2)
    name += std::string("-") + PlanetSizeName(options.size) + "-" + std::to_string(options.detail);
  return name;
}

std::optional<nlohmann::json> GenerateLevel(const GenerateOptions& options, int subSeed,
                                            const GenerateProgress& progress) {
  return Builder(options, subSeed, progress).Build();
}
