// The small vector scene objects keep their components in: elements in place, then on the heap.
#include "engine/internal/small_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Values = engine::SmallVector<std::unique_ptr<int>, 1>;

// The elements cannot be copied, so their values are read out for comparison. None may be null, as
// each is dereferenced.
std::vector<int> Read(const Values& v) {
  std::vector<int> out;
  for (const auto& p : v) out.push_back(*p);
  return out;
}

TEST(SmallVector, KeepsOrderThroughGrowthErasureAndClearing) {
  auto alive = std::make_shared<int>(0);  // counts the elements alive through a deleter
  struct Counted {
    std::shared_ptr<int> count;
    // Runs only for a pointer that still owns its int: elements moved during growth or erasure
    // leave null behind and are not counted down twice.
    void operator()(int* p) const {
      --*count;
      delete p;
    }
  };
  engine::SmallVector<std::unique_ptr<int, Counted>, 1> v;
  auto add = [&](int x) {
    ++*alive;
    v.push_back(std::unique_ptr<int, Counted>(new int(x), Counted{alive}));
  };
  add(1);
  EXPECT_EQ(v.size(), 1u);
  for (int x = 2; x <= 5; ++x) add(x);  // out of place, growing twice
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(*v[0], 1);
  EXPECT_EQ(*v[4], 5);
  EXPECT_EQ(*alive, 5);
  // The positions refer to what is left at each call: 1 2 3 4 5 becomes 1 3 4 5, then 3 4 5, then
  // 3 4.
  v.erase(v.begin() + 1);  // 2
  v.erase(v.begin());      // 1
  v.erase(v.end() - 1);    // 5
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(*v[0], 3);
  EXPECT_EQ(*v[1], 4);
  EXPECT_EQ(*alive, 2);
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(*alive, 0);
  add(7);
  EXPECT_EQ(*v[0], 7);
}

TEST(SmallVector, TheLastInPlaceElementErasedLeavesItEmpty) {
  Values v;
  v.push_back(std::make_unique<int>(3));
  v.erase(v.begin());
  EXPECT_TRUE(v.empty());
  v.push_back(std::make_unique<int>(4));
  // The second element exceeds the one place inside, so this growth starts from a place that was
  // erased and filled again.
  v.push_back(std::make_unique<int>(5));
  EXPECT_EQ(Read(v), (std::vector<int>{4, 5}));
}

}  // namespace
