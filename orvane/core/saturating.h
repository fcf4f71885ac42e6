#pragma once
// 32-bit integer arithmetic that stops at the type's limits instead of wrapping.
#include <cstdint>
#include <limits>

namespace Orvane {

/// a + b, held at INT32_MAX above and INT32_MIN below.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace Orvane
