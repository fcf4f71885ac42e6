#pragma once
// Runs part of a test in a child process whose address space may grow by at most `extra` bytes
// over what the test process holds when it forks: past that, allocations fail there (as on a
// phone short of memory) and the child's outcome says what the code under test made of it.
//
//   const testsupport::Limited r = testsupport::RunWithMemoryLimit(256 << 20, [&] { return Load(); });
//   EXPECT_TRUE(r.exited) << "aborted";  EXPECT_EQ(r.text, "...");
//
// AddressSanitizer reserves terabytes of address space up front, so under it no limit can be
// set: tests skip there (kMemoryLimits false).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryLimits = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryLimits = false;
#else
inline constexpr bool kMemoryLimits = true;
#endif
#else
inline constexpr bool kMemoryLimits = true;
#endif

struct Limited {
  bool exited = false;  // false: ended by a signal (an abort, say)
  int code = -1;        // its exit code: 0 once `body` returned
  std::string text;     // what `body` returned
};

inline Limited RunWithMemoryLimit(std::size_t extra, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
#if defined(__GLIBC__)
    // Every larger block mapped afresh, so that the limit counts it; and the free memory earlier
    // tests left in the heap taken first, as it would serve blocks without the limit seeing them.
    ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    for (std::size_t size = ::mallinfo2().fordblks; size >= 64 * 1024 && ::mallinfo2().fordblks > (1 << 20);) {
      const std::size_t before = ::mallinfo2().fordblks;
      void* block = std::malloc(size);
      if (!block || ::mallinfo2().fordblks >= before) {
        std::free(block);  // mapped afresh: no free block of that size is left
        size /= 2;
      }
    }
#endif
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{now + extra, now + extra};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(100);
    const std::string text = body();
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(101);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no destructors: the parent's objects are the parent's to clean up
  }
  ::close(fds[1]);
  Limited r;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) r.text.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace testsupport
