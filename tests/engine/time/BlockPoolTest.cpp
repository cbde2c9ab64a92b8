#include "engine/time/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::detail::PoolAllocate;
using engine::detail::PoolFree;

// More blocks than one slab holds, of a size class no other code in the test binary uses much:
// every block is distinct, never overlaps another, and survives writes to its neighbours.
TEST(BlockPool, BlocksAcrossSlabsAreDistinctAndKeepTheirContents) {
  constexpr std::size_t kSize = 960;  // the largest pooled class
  constexpr int kCount = 300;         // a slab holds 68 of them
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < kCount; ++i) {
    auto* b = static_cast<unsigned char*>(PoolAllocate(kSize));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
    std::memset(b, i & 0xff, kSize);
    blocks.push_back(b);
  }
  for (int i = 0; i < kCount; ++i)
    for (std::size_t k = 0; k < kSize; k += 97) ASSERT_EQ(blocks[i][k], i & 0xff) << "block " << i;
  std::vector<unsigned char*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(kSize));
  for (unsigned char* b : blocks) PoolFree(b, kSize);
}

TEST(BlockPool, FreedBlocksComeBackFirstMostRecentFirst) {
  constexpr std::size_t kSize = 200;
  void* a = PoolAllocate(kSize);
  void* b = PoolAllocate(kSize);
  void* c = PoolAllocate(kSize);
  PoolFree(a, kSize);
  PoolFree(c, kSize);
  EXPECT_EQ(PoolAllocate(kSize), c);
  EXPECT_EQ(PoolAllocate(kSize), a);
  void* fresh = PoolAllocate(kSize);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, c);
  for (void* p : {a, b, c, fresh}) PoolFree(p, kSize);
}

}  // namespace
