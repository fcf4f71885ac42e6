// A cached reference is looked up once and again only when its target is out of play.
#include "engine/scene/cached.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/engine/scene/probe.h"

namespace enginetest {
namespace {

using engine::SceneObject;
using engine::World;

struct CacheCase {
  const char* name;
  std::function<void(World&, SceneObject& holder)> change;  // done to the first target's holder
  bool lookedUpAgain;
};

// The cache holds the Probe on the child "Target" of a root; each row changes something and
// asks again. When the first target is out of play, a replacement made in the same frame is
// found at once.
TEST(CachedTest, LooksUpAgainOnlyOnceTheTargetIsOutOfPlay) {
  const std::vector<CacheCase> cases = {
      {"nothing changed", [](World&, SceneObject&) {}, false},
      {"target deactivated", [](World&, SceneObject& t) { t.SetActive(false); }, false},
      {"target's component disabled", [](World&, SceneObject& t) { t.GetComponent<Probe>()->SetEnabled(false); },
       false},
      {"target's component destroyed", [](World& w, SceneObject& t) { w.Destroy(*t.GetComponent<Probe>()); }, true},
      {"target destroyed", [](World& w, SceneObject& t) { w.Destroy(t); }, true},
      {"target's parent destroyed", [](World& w, SceneObject& t) { w.Destroy(*t.parent()); }, true},
      {"target destroyed and freed",
       [](World& w, SceneObject& t) {
         w.Destroy(t);
         w.Frame(0);
       },
       true},
  };
  for (const CacheCase& cc : cases) {
    SCOPED_TRACE(cc.name);
    World w;
    SceneObject& root = w.CreateObject("root");
    SceneObject& first = w.CreateObject("Target", &root);
    Probe& original = first.AddComponent<Probe>();
    engine::Cached<Probe> cache;
    int lookups = 0;
    SceneObject* holder = &root;
    auto lookup = [&]() -> Probe* {
      ++lookups;
      for (std::size_t i = 0; i < holder->childCount(); ++i) {
        SceneObject* c = holder->child(i);
        if (c->name() != "Target" || c->destroyPending()) continue;
        if (Probe* p = c->GetComponent<Probe>()) return p;
      }
      return nullptr;
    };
    ASSERT_EQ(cache.Get(lookup), &original);
    cc.change(w, first);
    // A replacement, under a new root when the old one is going.
    if (root.destroyPending()) holder = &w.CreateObject("root2");
    Probe& replacement = w.CreateObject("Target", holder).AddComponent<Probe>();
    Probe* got = cache.Get(lookup);
    EXPECT_EQ(lookups, cc.lookedUpAgain ? 2 : 1);
    EXPECT_EQ(got, cc.lookedUpAgain ? &replacement : &original);
    EXPECT_EQ(cache.Get(lookup), got);
    EXPECT_EQ(lookups, cc.lookedUpAgain ? 2 : 1);
  }
}

TEST(CachedTest, ALookupThatFindsNothingRunsAgainAndSetPeekResetNeverLookUp) {
  World w;
  SceneObject& o = w.CreateObject("o");
  engine::Cached<SceneObject> cache;
  int lookups = 0;
  SceneObject* answer = nullptr;
  auto lookup = [&] {
    ++lookups;
    return answer;
  };
  EXPECT_EQ(cache.Get(lookup), nullptr);
  EXPECT_EQ(cache.Get(lookup), nullptr);
  EXPECT_EQ(lookups, 2);
  answer = &o;
  EXPECT_EQ(cache.Get(lookup), &o);
  EXPECT_EQ(cache.Get(lookup), &o);
  EXPECT_EQ(lookups, 3);

  cache.Reset();
  EXPECT_EQ(cache.Peek(), nullptr);
  cache.Set(&o);
  EXPECT_EQ(cache.Peek(), &o);
  w.Destroy(o);
  EXPECT_EQ(cache.Peek(), nullptr);
  EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace enginetest
