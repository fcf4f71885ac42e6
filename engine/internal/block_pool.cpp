#include "engine/internal/block_pool.h"

namespace engine {
namespace {

// Set when the thread's pool is destroyed: blocks given after that (by other thread-local
// objects ending later) go straight back to the heap.
thread_local constinit bool localGone = false;

struct LocalPool : BlockPool {
  ~LocalPool() { localGone = true; }  // before ~BlockPool frees the lists
};

}  // namespace

BlockPool::~BlockPool() {
  for (Free*& head : free_)
    while (Free* f = head) {
      head = f->next;
      ::operator delete(f);
    }
}

void* BlockPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxBlock) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (Free* f = free_[c]) {
    free_[c] = f->next;
    --count_[c];
    return f;
  }
  return ::operator new((c + 1) * kGranule);
}

void BlockPool::Deallocate(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kMaxBlock) return ::operator delete(block);
  const std::size_t c = ClassOf(size);
  if (count_[c] >= kMaxFree) return ::operator delete(block);
  free_[c] = ::new (block) Free{free_[c]};
  ++count_[c];
}

std::size_t BlockPool::freeBlocks() const {
  std::size_t n = 0;
  for (std::uint16_t c : count_) n += c;
  return n;
}

BlockPool* BlockPool::Local() {
  if (localGone) return nullptr;
  thread_local LocalPool pool;
  return &pool;
}

void* BlockPool::Take(std::size_t size) {
  BlockPool* pool = Local();
  if (pool) return pool->Allocate(size);
  // Rounded as the pool rounds it: the block may be given to another thread's pool.
  return ::operator new(size > kMaxBlock ? size : (ClassOf(size == 0 ? 1 : size) + 1) * kGranule);
}

void BlockPool::Give(void* block, std::size_t size) noexcept {
  if (BlockPool* pool = Local())
    pool->Deallocate(block, size);
  else
    ::operator delete(block);
}

}  // namespace engine
