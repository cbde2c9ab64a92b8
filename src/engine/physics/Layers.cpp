// Layer names and the collision matrix are process-wide, like the project settings they stand for.
#include "engine/physics/Layers.h"

#include <array>

namespace engine {
namespace {

// Clear advances version instead of zeroing it, so a version remembered from before a reset no
// longer matches.
struct LayerTable {
  std::array<std::string, Layers::kCount> names;
  std::array<std::uint32_t, Layers::kCount> masks;
  std::uint32_t hiddenFromTriggers = 0;
  std::uint64_t version = 0;
  LayerTable() { Clear(); }
  void Clear() {
    names.fill("");
    names[0] = "Default";
    masks.fill(Layers::kAll);
    hiddenFromTriggers = 0;
    ++version;
  }
};

LayerTable& Table() {
  // Built on the first call, so static initialisers in other files can already use layers.
  static LayerTable table;
  return table;
}

bool Valid(int layer) { return layer >= 0 && layer < Layers::kCount; }

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Free slots hold empty names, so an empty query would otherwise match the first free one.
  if (name.empty()) return -1;
  const auto& names = Table().names;
  for (int i = 0; i < kCount; ++i)
    if (names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return Valid(layer) ? Table().names[static_cast<std::size_t>(layer)] : ""; }

int Layers::Register(const std::string& name) {
  if (name.empty()) return -1;
  // A known name gets its old index back, so registering it twice uses no second slot.
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  auto& names = Table().names;
  for (int i = 0; i < kCount; ++i) {
    if (names[static_cast<std::size_t>(i)].empty()) {
      names[static_cast<std::size_t>(i)] = name;
      return i;
    }
  }
  return -1;
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  // Names at layers 0 and 3 give 1 | 8 = 9; a name listed twice sets the same bit again.
  for (std::string_view n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
  return mask;
}

void Layers::SetCollision(int a, int b, bool collide) {
  if (!Valid(a) || !Valid(b)) return;
  auto& t = Table();
  // Writes one half of the pair. For layers 2 and 5, row 2 gets bit 5 and row 5 gets bit 2, which
  // keeps the matrix symmetric.
  auto set = [&](int row, int bit) {
    std::uint32_t& m = t.masks[static_cast<std::size_t>(row)];
    m = collide ? (m | (1u << bit)) : (m & ~(1u << bit));
  };
  set(a, b);
  set(b, a);
  // Advances even if the pair already had this setting, unlike SetSeenByTriggers.
  ++t.version;
}

bool Layers::Collides(int a, int b) { return Valid(a) && Valid(b) && (CollisionMask(a) & (1u << b)) != 0; }

std::uint32_t Layers::CollisionMask(int layer) { return Valid(layer) ? Table().masks[static_cast<std::size_t>(layer)] : 0; }

void Layers::SetSeenByTriggers(int layer, bool seen) {
  if (!Valid(layer) || SeenByTriggers(layer) == seen) return;  // unchanged: no refiltering
  auto& t = Table();
  // The early return has ruled out an equal state, so flipping the bit always gives the requested
  // one.
  t.hiddenFromTriggers ^= 1u << layer;
  ++t.version;
}

// An out-of-range layer counts as seen, and the range test comes first to keep the shift valid.
bool Layers::SeenByTriggers(int layer) { return !Valid(layer) || !(Table().hiddenFromTriggers & (1u << layer)); }

std::uint32_t Layers::HiddenFromTriggers() { return Table().hiddenFromTriggers; }

std::uint64_t Layers::MatrixVersion() { return Table().version; }

void Layers::Reset() { Table().Clear(); }

}  // namespace engine
