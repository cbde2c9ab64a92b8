/*
 * Stores keys in one flat array with linear probing. The array length is a power of two, so a mask
 * wraps the index, and it is kept at most half full, so every probe meets an empty slot and ends.
 */
#include "planet/EdgeKeyMap.h"

#include <algorithm>
#include <bit>

std::uint64_t EdgeKeyMap::Key(int i0, int i1) {
  const auto lo = static_cast<std::uint32_t>(std::min(i0, i1));
  const auto hi = static_cast<std::uint32_t>(std::max(i0, i1));
  // Edges (7, 3) and (3, 7) both give 3 in the high half and 7 in the low half.
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

void EdgeKeyMap::Reserve(std::size_t count) {
  // Twice the count, rounded up: 20 keys ask for 40 and get 64 slots.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(wanted, Slot{});
  size_ = 0;
  for (const Slot& s : old)
    if (s.index >= 0) Insert(s.key, s.index);
}

std::size_t EdgeKeyMap::SlotOf(std::uint64_t key) const {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

int EdgeKeyMap::Find(std::uint64_t key) const {
  if (slots_.empty()) return -1;
  for (std::size_t i = SlotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& s = slots_[i];
    if (s.index < 0) return -1;
    if (s.key == key) return s.index;
  }
}

void EdgeKeyMap::Insert(std::uint64_t key, int index) {
  // Growing comes before SlotOf because it changes the mask. The ninth key in 16 slots triggers it
  // and leads to 64.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  std::size_t i = SlotOf(key);
  while (slots_[i].index >= 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = {key, index};
  ++size_;
}

void EdgeKeyMap::Grow() { Reserve(std::max<std::size_t>(16, size_ * 2 + 2)); }
