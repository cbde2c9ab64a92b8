// Blocks of a few like sizes carved from large slabs: things a scene walks every frame (routine
// frames, tweens) sit together in the order they were made instead of scattered over the heap.
#pragma once

#include <cstddef>

namespace engine::detail {

/// Memory for one object of `size` bytes from this thread's pool (the heap for large sizes).
void* PoolAllocate(std::size_t size);
/// Gives back a block from PoolAllocate of the same `size` (any thread may).
void PoolFree(void* block, std::size_t size) noexcept;

}  // namespace engine::detail
