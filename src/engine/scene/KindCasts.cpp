#include "engine/scene/KindCasts.h"

#include <atomic>

namespace engine {

std::uint32_t KindCasts::NextSearchNumber() {
  static std::atomic<std::uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void KindCasts::Learn(std::uint32_t search, std::uint32_t kind, std::ptrdiff_t offset) {
  if (rows_.size() <= search) rows_.resize(search + 1);
  std::vector<std::ptrdiff_t>& row = rows_[search];
  // Kinds come in as a level registers them: room for a few more saves growing one by one.
  if (row.size() <= kind) row.resize(kind + 8, kUncast);
  row[kind] = offset;
}

}  // namespace engine
