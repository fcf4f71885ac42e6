#pragma once
// Runs part of a test on a thread of its own with a stack of `size` bytes, as a phone's game
// thread has, and tells how many bytes of it were used. Running past the stack is a crash (a
// guard page lies below it), not a quiet overwrite.
//
//   const std::size_t used = testsupport::RunOnStack(1 << 20, [&] { world.Instantiate(*deep); });
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace testsupport {

inline std::size_t RunOnStack(std::size_t size, const std::function<void()>& body) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // The web build has no threads (its suites skip the tests that use this: tests/wasm.cmake).
  (void)size;
  (void)body;
  return 0;
#else
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  size = (size + page - 1) / page * page;
  void* mapping = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return 0;
  auto* guard = static_cast<std::uint8_t*>(mapping);
  ::mprotect(guard, page, PROT_NONE);
  std::uint8_t* stack = guard + page;
  constexpr std::uint8_t kPaint = 0xA5;
  std::memset(stack, kPaint, size);

  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstack(&attr, stack, size);
  pthread_t thread;
  auto run = [](void* fn) -> void* {
    (*static_cast<const std::function<void()>*>(fn))();
    return nullptr;
  };
  std::size_t used = 0;
  if (::pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)) == 0) {
    ::pthread_join(thread, nullptr);
    std::size_t untouched = 0;  // the stack grows down: from its low end up to the deepest use
    while (untouched < size && stack[untouched] == kPaint) ++untouched;
    used = size - untouched;
  }
  ::pthread_attr_destroy(&attr);
  ::munmap(mapping, size + page);
  return used;
#endif
}

}  // namespace testsupport
