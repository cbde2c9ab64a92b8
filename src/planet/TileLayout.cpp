/*
 * Merges mesh vertices that share a position into numbered entries, then records which triangles
 * touch each entry and which other entries share a triangle with it. Build fills every table from
 * scratch, each pass reading what the one before left. The triangle and neighbour lists are flat
 * arrays with a start offset per entry, so Triangles and Neighbors only cut out a span, which the
 * next Build invalidates.
 */
#include "planet/TileLayout.h"

#include <algorithm>

#include "planet/PointIndex.h"

void TileLayout::Build(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices) {
  const std::size_t triangleCount = indices.size() / 3;
  triangles_.clear();
  triangles_.reserve(triangleCount);
  positions_.clear();
  positions_.reserve(vertices.size());
  cornerEntries_.clear();
  cornerEntries_.reserve(triangleCount * 3);

  // Entries are keyed by position; a vertex number is resolved once and then remembered.
  PointIndex byPosition(positions_);
  byPosition.Reserve(vertices.size());
  // -1 marks a vertex number not looked up yet.
  std::vector<int> entryOfVertex(vertices.size(), -1);
  std::vector<int> triangleCounts;
  triangleCounts.reserve(vertices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      const auto v = static_cast<std::size_t>(indices[i + k]);
      int entry = entryOfVertex[v];
      if (entry < 0) {
        // Appended first and taken back when an entry already stands there.
        const int added = static_cast<int>(positions_.size());
        positions_.push_back(vertices[v]);
        entry = byPosition.Insert(added);
        if (entry == added)
          triangleCounts.push_back(0);
        else
          positions_.pop_back();
        entryOfVertex[v] = entry;
      }
      // Three entries go in per triangle, so corner c belongs to triangle c / 3; the later passes
      // rely on it.
      cornerEntries_.push_back(entry);
      ++triangleCounts[static_cast<std::size_t>(entry)];
    }
    // The last three arguments are places in the index array, not vertex numbers.
    triangles_.emplace_back(vertices[static_cast<std::size_t>(indices[i])],
                            vertices[static_cast<std::size_t>(indices[i + 1])],
                            vertices[static_cast<std::size_t>(indices[i + 2])], static_cast<int>(i),
                            static_cast<int>(i + 1), static_cast<int>(i + 2));
  }

  incentres_.clear();
  incentres_.reserve(triangles_.size());
  for (const MeshTriangle& t : triangles_) incentres_.push_back(t.GetIncenter());

  const std::size_t entries = positions_.size();
  // Running sums with one extra slot, so the last entry has an end too: counts 2, 1, 3 give starts
  // 0, 2, 3, 6.
  triangleStart_.assign(entries + 1, 0);
  for (std::size_t e = 0; e < entries; ++e) triangleStart_[e + 1] = triangleStart_[e] + triangleCounts[e];
  triangleList_.assign(cornerEntries_.size(), nullptr);
  std::vector<int> fill(triangleStart_.begin(), triangleStart_.end() - 1);
  for (std::size_t c = 0; c < cornerEntries_.size(); ++c) {
    const auto entry = static_cast<std::size_t>(cornerEntries_[c]);
    // Pointers are taken only now that triangles_ has stopped growing; fill holds each entry's
    // next free slot.
    triangleList_[static_cast<std::size_t>(fill[entry]++)] = &triangles_[c / 3];
  }

  neighborStart_.assign(entries + 1, 0);
  neighborList_.clear();
  neighborList_.reserve(entries * 6);
  for (std::size_t e = 0; e < entries; ++e) {
    const auto first = neighborList_.size();
    for (int t = triangleStart_[e]; t < triangleStart_[e + 1]; ++t) {
      // The pointer's distance from the array start gives back the triangle number.
      const auto triangle = static_cast<std::size_t>(triangleList_[static_cast<std::size_t>(t)] - triangles_.data());
      for (std::size_t k = 0; k < 3; ++k) {
        const int other = cornerEntries_[triangle * 3 + k];
        if (other == static_cast<int>(e)) continue;
        // Only this entry's own part is searched, as triangles sharing an edge name the same
        // neighbour twice.
        const auto begin = neighborList_.begin() + static_cast<std::ptrdiff_t>(first);
        if (std::find(begin, neighborList_.end(), other) == neighborList_.end()) neighborList_.push_back(other);
      }
    }
    neighborStart_[e + 1] = static_cast<int>(neighborList_.size());
  }
}

// Entry must lie between 0 and the entry count minus one.
std::span<const MeshTriangle* const> TileLayout::Triangles(int entry) const {
  const auto e = static_cast<std::size_t>(entry);
  return {triangleList_.data() + triangleStart_[e], static_cast<std::size_t>(triangleStart_[e + 1] - triangleStart_[e])};
}

std::span<const int> TileLayout::Neighbors(int entry) const {
  const auto e = static_cast<std::size_t>(entry);
  return {neighborList_.data() + neighborStart_[e], static_cast<std::size_t>(neighborStart_[e + 1] - neighborStart_[e])};
}
