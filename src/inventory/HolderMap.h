// Count holders by kind, kept in the order the kinds were first added; holders never move.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/ObservableValue.h"

template <class K>
class HolderMap {
 public:
  /// The kind's holder, or nullptr when it has none.
  ObservableValue<int>* Find(K kind) const {
    for (const auto& entry : entries_)
      if (entry.first == kind) return entry.second.get();
    return nullptr;
  }
  /// Adds a holder for a kind that has none (the caller checks).
  ObservableValue<int>& Add(K kind, int value) {
    entries_.emplace_back(kind, std::make_unique<ObservableValue<int>>(value));
    return *entries_.back().second;
  }
  /// The kind's holder, created with 0 when absent.
  ObservableValue<int>& GetOrAdd(K kind) {
    if (ObservableValue<int>* holder = Find(kind)) return *holder;
    return Add(kind, 0);
  }
  /// Every (kind, current value), in insertion order.
  template <class Pairs>
  Pairs Snapshot() const {
    Pairs out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.emplace_back(entry.first, entry.second->Value());
    return out;
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  // A handful of kinds: a vector beats a map and keeps the order.
  std::vector<std::pair<K, std::unique_ptr<ObservableValue<int>>>> entries_;
};
