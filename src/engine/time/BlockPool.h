// Blocks of a few like sizes carved from large slabs: things a scene walks every frame (routine
// frames, tweens) sit together in the order they were made instead of scattered over the heap.
#pragma once

#include <cstddef>

namespace engine::detail {

/// Memory for one object of `size` bytes from this thread's pool (the heap for large sizes).
void* PoolAllocate(std::size_t size);
/// Gives back a block from PoolAllocate of the same `size` (any thread may).
void PoolFree(void* block, std::size_t size) noexcept;

/// The same as an allocator, for std::allocate_shared and containers.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: implicit like std::allocator
  T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

}  // namespace engine::detail
