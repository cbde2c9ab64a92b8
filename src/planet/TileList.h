// A list of tiles that counts its changes, so a path search can keep what it worked out from
// the list until the list changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/Tracked.h"

class Tile;

class TileList {
 public:
  using Items = std::vector<engine::Ref<Tile>>;

  TileList() = default;
  TileList(Items items) : items_(std::move(items)) {}  // NOLINT: takes a plain list on purpose
  TileList(const TileList& other) : items_(other.items_) {}
  TileList& operator=(const TileList& other) { return Replace(Items(other.items_)); }
  TileList& operator=(Items items) { return Replace(std::move(items)); }

  // Reading reads as the plain list. There is no writable element access: a reference handed
  // out could be written after the change was counted.
  operator const Items&() const { return items_; }  // NOLINT: reads as the list on purpose
  const Items& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const engine::Ref<Tile>& operator[](std::size_t i) const { return items_[i]; }
  Items::const_iterator begin() const { return items_.begin(); }
  Items::const_iterator end() const { return items_.end(); }

  void set(std::size_t i, engine::Ref<Tile> tile) {
    items_[i] = std::move(tile);
    ++version_;
  }
  void push_back(engine::Ref<Tile> tile) {
    items_.push_back(std::move(tile));
    ++version_;
  }
  void resize(std::size_t n) {
    items_.resize(n);
    ++version_;
  }
  void clear() {
    items_.clear();
    ++version_;
  }

  /// Grows with every change; a list keeps counting across replacements.
  std::uint64_t version() const { return version_; }

 private:
  TileList& Replace(Items items) {
    items_ = std::move(items);
    ++version_;
    return *this;
  }

  Items items_;
  std::uint64_t version_ = 0;
};
