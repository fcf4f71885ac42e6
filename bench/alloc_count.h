#pragma once
// Every allocation of the benchmark binary is counted (operator new is replaced in
// alloc_count.cpp), so a benchmark can report allocations per step of what it measures.
//
//   const std::uint64_t before = AllocationCount();  Step();  allocs = AllocationCount() - before;
#include <cstdint>

namespace bench {

/// Allocations through operator new since the binary started.
std::uint64_t AllocationCount();

}  // namespace bench
