#pragma once
// Every heap allocation of the benchmark binary is counted: malloc and its siblings are
// replaced in alloc_count.cpp, which covers operator new and what the libraries allocate
// themselves (the physics library's bodies and contacts), so a benchmark can report
// allocations per step of what it measures.
//
//   const std::uint64_t before = AllocationCount();  Step();  allocs = AllocationCount() - before;
#include <cstdint>

namespace bench {

/// Allocations since the binary started.
std::uint64_t AllocationCount();

}  // namespace bench
