/*
 * Checks that adding two 32-bit integers clamps to the type's limits instead of overflowing.
 */
#include "orvane/core/saturating.h"

#include <gtest/gtest.h>

namespace Orvane {
namespace {

TEST(SaturatingAdd, AddsAndHoldsAtTheInt32Limits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t a, b, expected;
  };
  // kMax - 10 plus 10 lands exactly on the limit and plus 11 would pass it by one; opposite
  // extremes add without clamping, kMin + kMax giving -1.
  const Case cases[] = {
      {0, 100, 100},      {250, -50, 200},       {-5, -6, -11},         {kMax, 1, kMax},
      {kMax, kMax, kMax}, {kMax - 10, 10, kMax}, {kMax - 10, 11, kMax}, {kMin, -1, kMin},
      {kMin, kMin, kMin}, {kMin + 3, -3, kMin},  {kMin, kMax, -1},      {kMax, -kMax, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace Orvane
