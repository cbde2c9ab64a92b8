#include "engine/time/BlockPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::detail {
namespace {

// Free lists per thread. Slabs are never given back: what a game pools comes and goes at a steady
// count, and freed blocks are reused first, most recently freed first, before fresh ones.
class BlockPool {
 public:
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kClasses = 16;  // blocks up to 1 KiB; larger frames use the heap
  static constexpr std::size_t kSlabBytes = 64 * 1024;

  static BlockPool& ForThisThread() {
    thread_local BlockPool pool;
    return pool;
  }

  void* Allocate(std::size_t size) {
    const std::size_t cls = (size + kGrain - 1) / kGrain - 1;
    if (cls >= kClasses) return ::operator new(size);
    const std::size_t bytes = (cls + 1) * kGrain;
    FreeBlock*& head = free_[cls];
    if (head) {
      FreeBlock* block = head;
      Unpoison(block, sizeof(FreeBlock));
      head = block->next;
      Unpoison(block, bytes);
      return block;
    }
    // Fresh blocks are cut from the slab in address order only when wanted: threading a whole
    // slab up front would touch all of its pages, most of which a short game never uses.
    Slab& slab = slabs_[cls];
    if (slab.next == slab.end) NewSlab(cls);
    char* block = slab.next;
    slab.next += bytes;
    Unpoison(block, bytes);
    return block;
  }

  void Free(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kGrain - 1) / kGrain - 1;
    if (cls >= kClasses) {
      ::operator delete(p);
      return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_[cls];
    free_[cls] = block;
    Poison(block, (cls + 1) * kGrain);
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  struct Slab {
    char* next = nullptr;
    char* end = nullptr;
  };

  void NewSlab(std::size_t cls) {
    const std::size_t block = (cls + 1) * kGrain;
    const std::size_t count = kSlabBytes / block;
    char* slab = static_cast<char*>(::operator new(count * block, std::align_val_t{kGrain}));
    {
      // Kept reachable for leak checkers; every slab lives as long as the process.
      static std::mutex mutex;
      static auto* slabs = new std::vector<void*>;
      std::lock_guard lock(mutex);
      slabs->push_back(slab);
    }
    Poison(slab, count * block);
    slabs_[cls] = {slab, slab + count * block};
  }

#if defined(__SANITIZE_ADDRESS__)
  static void Poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
  static void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
  static void Poison(void*, std::size_t) {}
  static void Unpoison(void*, std::size_t) {}
#endif

  FreeBlock* free_[kClasses] = {};
  Slab slabs_[kClasses] = {};  // per class, the part of its newest slab not yet handed out
};

}  // namespace

void* PoolAllocate(std::size_t size) { return BlockPool::ForThisThread().Allocate(size); }

void PoolFree(void* block, std::size_t size) noexcept { BlockPool::ForThisThread().Free(block, size); }

}  // namespace engine::detail
