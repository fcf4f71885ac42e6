// The physics system's index of static colliders: what a query finds as the tree moves under
// it, and the nodes it keeps. (That the steps report the same events with it as with every
// body placed is tested in physics_test.cpp.)
#include "engine/internal/static_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace {

using engine::Bounds;
using engine::SceneObject;
using engine::StaticIndex;
using engine::Vec3;

// A track of 200 one-unit zones one unit apart under barrier objects, under one root.
class StaticIndexTest : public testing::Test {
 protected:
  StaticIndexTest() {
    track = &w.CreateObject("Track");
    for (std::uint32_t i = 0; i < 200; ++i) {
      SceneObject& barrier = w.CreateObject("B" + std::to_string(i), track);
      barrier.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
      SceneObject& zone = w.CreateObject("Z", &barrier);
      index.Add(i, zone, {0, 0}, {1, 1});
      zones.push_back(&zone);
    }
  }
  // The slots found within `reach` of a point box at (x, y).
  std::vector<std::uint32_t> Near(float x, float y, float reach = 0.3f) {
    std::vector<std::uint32_t> out;
    index.Query({Bounds::Around(x, y, 0, 0)}, reach, out);
    std::sort(out.begin(), out.end());
    return out;
  }

  engine::World w;
  StaticIndex index{w};
  SceneObject* track = nullptr;
  std::vector<SceneObject*> zones;
};

bool Has(const std::vector<std::uint32_t>& v, std::uint32_t slot) {
  return std::find(v.begin(), v.end(), slot) != v.end();
}

TEST_F(StaticIndexTest, FindsWhatIsNearAndLittleElseAsTheTreeMoves) {
  struct Move {
    const char* name;
    std::function<void()> change;
    float x, y;                  // the query point
    std::uint32_t mustFind;      // the zone there
  };
  const Move moves[] = {
      {"as built", [] {}, 50, 0, 50},
      {"the track moved", [&] { track->transform().SetLocalPosition({-30, 0, 0}); }, 20, 0, 50},
      {"the track turned", [&] { track->transform().SetLocalRotation(90); }, -30, 50, 50},
      {"the track stretched",
       [&] {
         track->transform().SetLocalRotation(0);
         track->transform().SetLocalPosition({0, 0, 0});
         track->transform().SetLocalScale({2, 1, 1});
       },
       100, 0, 50},
      {"a barrier moved", [&] { zones[120]->parent()->transform().SetLocalPosition({40, 3, 0}); }, 80, 3, 120},
      {"a zone moved to another parent", [&] { zones[7]->SetParent(zones[150]->parent(), false); }, 300, 0, 7},
      {"a zone reshaped", [&] { index.Reshape(90, {0, 10}, {1, 1}); }, 180, 10, 90},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    m.change();
    const std::vector<std::uint32_t> found = Near(m.x, m.y);
    EXPECT_TRUE(Has(found, m.mustFind));
    EXPECT_LT(found.size(), 8u) << "a query looks at what is near, not at the whole track";
  }
  EXPECT_TRUE(Near(5000, 0).empty());
}

// Among the one-unit zones: a ground as long as the track, and a barrier with more zones than
// are sorted in one by one. Both are found where they are, and little else.
TEST_F(StaticIndexTest, FindsALongZoneAndACrowdedBarrierAmongTheShortOnes) {
  SceneObject& ground = w.CreateObject("Ground", track);
  index.Add(200, ground, {100, -5}, {400, 0.5f});
  SceneObject& crowded = w.CreateObject("Crowded", track);
  crowded.transform().SetLocalPosition({50, 10, 0});
  for (std::uint32_t i = 0; i < 12; ++i) {
    SceneObject& zone = w.CreateObject("C", &crowded);
    zone.transform().SetLocalPosition({0.5f * static_cast<float>(i), 0, 0});
    index.Add(201 + i, zone, {0, 0}, {1, 1});
  }
  for (const float shift : {0.0f, -70.0f}) {
    SCOPED_TRACE(shift);
    track->transform().SetLocalPosition({shift, 0, 0});
    for (const float x : {-90.0f, 3.0f, 150.0f, 290.0f}) {
      const std::vector<std::uint32_t> found = Near(x + shift, -5);
      EXPECT_TRUE(Has(found, 200)) << x;
      EXPECT_LT(found.size(), 8u) << x;
    }
    const std::vector<std::uint32_t> found = Near(52 + shift, 10);
    EXPECT_TRUE(Has(found, 205));
    EXPECT_FALSE(Has(found, 200));
    EXPECT_LT(found.size(), 8u);
    EXPECT_TRUE(Near(200 + shift, 10).empty());
  }
}

// The track among enough roots for the world to sort them. A few barriers moved (tested one by
// one until the track is sorted anew), then most roots (so that the world sorts the track in
// again, with its barriers still loose): the query that brings the track's own sort due, and
// those after it, report every collider near once.
TEST_F(StaticIndexTest, AQueryThatBringsASortDueReportsEachColliderOnce) {
  std::vector<SceneObject*> roots;
  for (std::uint32_t i = 0; i < 20; ++i) {
    SceneObject& root = w.CreateObject("Root");
    root.transform().SetLocalPosition({static_cast<float>(10 * i), 50, 0});
    index.Add(300 + i, root, {0, 0}, {1, 1});
    roots.push_back(&root);
  }
  ASSERT_EQ(Near(100, 0, 2).size(), 5u);  // both sorted now
  for (std::uint32_t i = 95; i < 105; ++i)
    zones[i]->parent()->transform().SetLocalPosition({static_cast<float>(i) + 0.25f, 0, 0});
  for (SceneObject* root : roots) root->transform().SetLocalPosition(root->transform().localPosition() + Vec3{0, 1, 0});
  for (int query = 0; query < 400; ++query) {
    const std::vector<std::uint32_t> found = Near(100, 0, 2);
    ASSERT_TRUE(Has(found, 100)) << query;
    ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end()) << "reported twice, query " << query;
  }
}

TEST_F(StaticIndexTest, NotFiniteCountsAsNear) {
  zones[3]->transform().SetLocalPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  EXPECT_TRUE(Has(Near(5000, 0), 3));
  zones[3]->transform().SetLocalPosition({0, 0, 0});
  EXPECT_FALSE(Has(Near(5000, 0), 3));
  zones[4]->parent()->transform().SetLocalScale({0, 0, 1});  // no inverse: found the long way
  EXPECT_TRUE(Has(Near(4, 0), 4));
}

TEST_F(StaticIndexTest, KeepsNodesOnlyForObjectsWithCollidersAtOrBelow) {
  EXPECT_EQ(index.nodeCount(), 1u + 200 + 200);  // the track, the barriers, the zones
  zones[0]->SetParent(nullptr);
  EXPECT_EQ(index.nodeCount(), 1u + 199 + 200) << "the empty barrier is let go";
  for (std::uint32_t i = 0; i < 200; ++i) index.Remove(i);
  EXPECT_EQ(index.nodeCount(), 0u);
  track->transform().SetLocalPosition({1, 0, 0});  // no longer watched: nothing to tell
  EXPECT_TRUE(Near(1, 0).empty());
}

}  // namespace
