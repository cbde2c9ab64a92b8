// Finds the first point of a growing list that equals a given point exactly (component by component).
#pragma once

#include <vector>

#include <glm/vec3.hpp>

class PointIndex {
 public:
  /// Indexes into `points`, which must outlive this index; entries are added with Add.
  explicit PointIndex(const std::vector<glm::vec3>& points) : points_(points) {}

  /// Room for `count` points without growing.
  void Reserve(std::size_t count);
  /// Index of the first added point equal to p, or -1.
  int Find(const glm::vec3& p) const;
  /// Adds points[index]; a point already present keeps its earlier index.
  void Add(int index) { Insert(index); }
  /// Adds points[index] unless an equal point is present; the index of the first equal point
  /// (index itself when it was added). One probe where Find and then Add take two.
  int Insert(int index);

 private:
  std::size_t SlotOf(const glm::vec3& p) const;
  void Rehash(std::size_t slotCount);

  const std::vector<glm::vec3>& points_;
  std::vector<int> slots_;  // point indices, -1 for empty
  std::size_t size_ = 0;
};
