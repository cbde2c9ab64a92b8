/*
 * A hash table with linear probing that stores only indices and compares through the point list,
 * so a point must not change once added. Slots number a power of two and stay at most half full,
 * so every probe meets an empty one.
 */
#include "planet/PointIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// -0 and +0 compare equal, so they must hash alike.
std::uint32_t Bits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

}  // namespace

std::size_t PointIndex::SlotOf(const glm::vec3& p) const {
  std::uint64_t h = Bits(p.x);
  h = h * 0x9E3779B97F4A7C15ull ^ Bits(p.y);
  h = h * 0x9E3779B97F4A7C15ull ^ Bits(p.z);
  h *= 0x9E3779B97F4A7C15ull;
  // The mask replaces a modulo and works only for a power-of-two slot count.
  return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
}

void PointIndex::Reserve(std::size_t count) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  if (wanted > slots_.size()) Rehash(wanted);
}

void PointIndex::Rehash(std::size_t slotCount) {
  std::vector<int> old = std::move(slots_);
  slots_.assign(slotCount, -1);
  for (int index : old) {
    if (index < 0) continue;
    // Stored points are all different, so a free slot is enough and no comparison is needed.
    std::size_t i = SlotOf(points_[static_cast<std::size_t>(index)]);
    while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = index;
  }
}

int PointIndex::Find(const glm::vec3& p) const {
  if (slots_.empty()) return -1;
  for (std::size_t i = SlotOf(p);; i = (i + 1) & (slots_.size() - 1)) {
    const int index = slots_[i];
    if (index < 0) return -1;
    if (points_[static_cast<std::size_t>(index)] == p) return index;
  }
}

int PointIndex::Insert(int index) {
  // Growing comes before SlotOf, which needs a non-empty table. With 16 slots the ninth point
  // gives 18 > 16 and grows to 64.
  if ((size_ + 1) * 2 > slots_.size()) Rehash(std::bit_ceil(std::max<std::size_t>(16, (size_ + 1) * 4)));
  const glm::vec3& p = points_[static_cast<std::size_t>(index)];
  std::size_t i = SlotOf(p);
  for (; slots_[i] >= 0; i = (i + 1) & (slots_.size() - 1))
    if (points_[static_cast<std::size_t>(slots_[i])] == p) return slots_[i];
  slots_[i] = index;
  ++size_;
  return index;
}
