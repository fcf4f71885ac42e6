#pragma once
// Recycled heap blocks for what the engine makes and frees again every few frames (routine
// frames, timer events): a freed block waits on the free list of its size class for the next
// request of that class, so a game in steady play allocates nothing once it is warm.
//
//   void* frame = engine::BlockPool::Take(200);   // a 256-byte block, reused when one is free
//   engine::BlockPool::Give(frame, 200);          // the size it was taken with
//
// Sizes up to kMaxBlock are rounded up to a multiple of kGranule; larger ones, and any block
// beyond kMaxFree of one class, go to and from the heap directly. Take and Give use the calling
// thread's pool (unlocked: each thread has its own); a block may be given on any thread. A
// thread's pool frees its blocks when the thread ends; a block given after that goes back to the
// heap. Blocks have the heap's default alignment.
#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {

class BlockPool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kMaxBlock = 1024;
  static constexpr std::size_t kMaxFree = 32;  // per size class

  BlockPool() = default;
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  /// A block of at least `size` bytes; throws std::bad_alloc as operator new does.
  void* Allocate(std::size_t size);
  /// Takes back a block from Allocate(size) of any pool (or nullptr, ignored).
  void Deallocate(void* block, std::size_t size) noexcept;
  /// Blocks waiting for reuse, all classes together.
  std::size_t freeBlocks() const;

  /// The calling thread's pool; nullptr once it has been destroyed (the thread is ending).
  static BlockPool* Local();
  /// Allocate / Deallocate on the calling thread's pool (the heap once it is gone).
  static void* Take(std::size_t size);
  static void Give(void* block, std::size_t size) noexcept;

 private:
  struct Free {
    Free* next;
  };
  static constexpr std::size_t kClasses = kMaxBlock / kGranule;
  static constexpr std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

  Free* free_[kClasses] = {};
  std::uint16_t count_[kClasses] = {};
};

/// A standard allocator over BlockPool::Take / Give, for std::allocate_shared and containers.
template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the pool's blocks have the default alignment");
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { BlockPool::Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine
