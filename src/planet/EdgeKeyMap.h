// Open-addressing map from a 64-bit edge key to a vertex index, for the subdivision's midpoints.
#pragma once

#include <cstdint>
#include <vector>

class EdgeKeyMap {
 public:
  /// Room for `count` keys without growing.
  void Reserve(std::size_t count);
  /// The index stored under key, or -1.
  int Find(std::uint64_t key) const;
  /// Stores index under a key that is not yet present.
  void Insert(std::uint64_t key, int index);

  /// The same key for (i0, i1) and (i1, i0).
  static std::uint64_t Key(int i0, int i1);

 private:
  struct Slot {
    std::uint64_t key = 0;
    int index = -1;  // -1 marks an empty slot
  };
  std::size_t SlotOf(std::uint64_t key) const;
  void Grow();

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};
