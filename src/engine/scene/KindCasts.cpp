#include "engine/scene/KindCasts.h"

#include <algorithm>
#include <atomic>

namespace engine {

std::uint32_t KindCasts::NextSearchNumber() {
  static std::atomic<std::uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void KindCasts::Learn(std::uint32_t search, std::uint32_t kind, std::ptrdiff_t offset) {
  if (rows_.size() <= search) rows_.resize(search + 1);
  std::vector<std::ptrdiff_t>& row = rows_[search];
  // Kinds come in one by one as a level registers them: grow the row by halves at least.
  if (row.size() <= kind) row.resize(std::max<std::size_t>({kind + 1u, row.size() + row.size() / 2, 16}), kUncast);
  row[kind] = offset;
}

}  // namespace engine
