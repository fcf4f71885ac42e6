#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own entry points, which these definitions forward to: defining malloc and its
// siblings in the executable puts them in front of the C library's for the whole process,
// shared libraries included.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::uint64_t> g_allocations{0};

void Note() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

namespace benchalloc {

std::uint64_t Count() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace benchalloc

extern "C" {

void* malloc(std::size_t size) {
  Note();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Note();
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
  Note();
  return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Note();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
