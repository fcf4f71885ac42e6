#pragma once
// Counts every heap allocation of the benchmark process (malloc and everything built on it:
// operator new, the physics library's own allocations), for benchmarks that must show none in
// steady state.
//
//   const std::uint64_t before = benchalloc::Count();
//   world.Frame(step);
//   state.counters["allocs/step"] = double(benchalloc::Count() - before);
#include <cstdint>

namespace benchalloc {

/// Allocations made by the process so far.
std::uint64_t Count();

}  // namespace benchalloc
