// Hook order of components across a parent and its children: instantiate, activate,
// deactivate, destroy, first frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/probe.h"
#include "tests/support/temp_assets.h"

namespace enginetest {
namespace {

using engine::SceneObject;
using engine::World;

// P with children A and B; each carries a Probe. `childA` sets A's authored active flag,
// `probeA` A's probe enabled flag.
std::string Family(bool rootActive, bool childA = true, bool probeA = true) {
  // B leaves out both flags and A's object name is fixed, so the expected journals rely on an
  // omitted "active" or "enabled" counting as true.
  auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string(R"({"name":"P","active":)") + b(rootActive) + R"(,"components":[{"type":"Probe"}],
    "children":[{"name":"A","active":)" +
         b(childA) + R"(,"components":[{"type":"Probe","enabled":)" + b(probeA) +
         R"(}]},
                {"name":"B","components":[{"type":"Probe"}]}]})";
}

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() : world(engine::WorldOptions{.assetRoots = {dir.root()}}) {
    // Prefab text names its component by the string "Probe", so the type must be registered before
    // the first Make.
    RegisterProbe(world.types());
    // Probes built from a prefab run OnCreate before a test can reach them to set their own
    // journal, so they write through the static sink.
    Probe::sink = &journal;
  }
  // Members die in reverse order, journal before world. Clearing the sink first keeps hooks that
  // run while the World is torn down from writing into a dead journal.
  ~LifecycleTest() override { Probe::sink = nullptr; }

  SceneObject& Make(const std::string& text) {
    // The counter gives every prefab a path of its own: the first call writes T1.prefab, and the
    // next line loads it as T1 without the extension.
    dir.Write("Prefabs/T" + std::to_string(++made) + ".prefab", text);
    SceneObject* o = world.Instantiate("Prefabs/T" + std::to_string(made));
    EXPECT_NE(o, nullptr);
    return *o;
  }

  // Declared before world, because the constructor passes dir.root() into the World's options.
  testsupport::TempAssets dir;
  World world;
  Journal journal;
  int made = 0;
};

struct OrderCase {
  const char* name;
  std::string prefab;
  std::function<void(World&, SceneObject&)> act;  // journal cleared before; none: check instantiation
  Journal expected;
};

// All cases run in one World, so each must leave it without objects and with an empty journal.
// Journals are compared whole, which means an extra hook fails a case just as a missing one does.
TEST_F(LifecycleTest, HookOrderAcrossParentAndChildren) {
  const std::vector<OrderCase> cases = {
      {"instantiate active: created and enabled per object, parent first",
       Family(true),
       nullptr,
       {"P:OnCreate", "P:OnEnable", "A:OnCreate", "A:OnEnable", "B:OnCreate", "B:OnEnable"}},
      {"instantiate inactive: nothing until activated, then the same order",
       Family(false),
       [](World&, SceneObject& p) { p.SetActive(true); },
       {"P:OnCreate", "P:OnEnable", "A:OnCreate", "A:OnEnable", "B:OnCreate", "B:OnEnable"}},
      {"inactive child waits for its own activation",
       Family(true, false),
       [](World&, SceneObject& p) { p.Find("A")->SetActive(true); },
       {"A:OnCreate", "A:OnEnable"}},
      {"disabled component is created but not enabled; enabling it later enables it",
       Family(false, true, false),
       [](World&, SceneObject& p) {
         p.SetActive(true);
         // A's enable comes from this second call, which is why A:OnEnable stands last in the
         // journal, after B's hooks.
         p.Find("A")->GetComponent<Probe>()->SetEnabled(true);
       },
       {"P:OnCreate", "P:OnEnable", "A:OnCreate", "B:OnCreate", "B:OnEnable", "A:OnEnable"}},
      {"deactivate: disabled at once, parent first",
       Family(true),
       [](World&, SceneObject& p) { p.SetActive(false); },
       {"P:OnDisable", "A:OnDisable", "B:OnDisable"}},
      {"reactivate: enabled again, never created twice",
       Family(true),
       [](World&, SceneObject& p) {
         p.SetActive(false);
         p.SetActive(true);
       },
       {"P:OnDisable", "A:OnDisable", "B:OnDisable", "P:OnEnable", "A:OnEnable", "B:OnEnable"}},
      {"destroy: nothing until the flush, then disable all, destroyed hooks children first",
       Family(true),
       [](World& w, SceneObject& p) {
         w.Destroy(p);
         // The marker goes into the same journal as the hooks, so its place at the front proves
         // that Destroy itself called none.
         Probe::sink->push_back("--flush--");
         // No OnStart or OnUpdate line is expected from this frame: objects waiting to be
         // destroyed are not started or updated.
         w.Frame(0);
       },
       {"--flush--", "P:OnDisable", "A:OnDisable", "B:OnDisable", "B:OnDestroy", "A:OnDestroy", "P:OnDestroy"}},
      {"destroying a never-activated tree calls no hook",
       Family(false),
       [](World& w, SceneObject& p) {
         w.Destroy(p);
         w.Frame(0);
       },
       {}},
      {"first frame: every start before the first fixed step and update",
       Family(true),
       [](World& w, SceneObject&) { w.Frame(0.02f); },
       {"P:OnStart", "A:OnStart", "B:OnStart", "P:OnFixedStep", "A:OnFixedStep", "B:OnFixedStep", "P:OnUpdate",
        "A:OnUpdate", "B:OnUpdate"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& p = Make(c.prefab);
    // Some cases free the object inside act. The handle then reads empty, where the plain
    // reference p would dangle.
    engine::Ref<SceneObject> keep = p.ref();
    // Without an act the journal still holds what Make caused, and that is what gets compared.
    if (c.act) {
      journal.clear();
      c.act(world, p);
    }
    EXPECT_EQ(journal, c.expected);
    journal.clear();
    if (keep) world.Destroy(*keep);
    // Flushes the Destroy above. The clear after it drops those teardown hooks, which would
    // otherwise lead the journal of a next case that has no act.
    world.Frame(0);
    journal.clear();
  }
}

TEST_F(LifecycleTest, AddComponentAtRunTimeOnActiveObjectCreatesAndEnablesAtOnce) {
  SceneObject& o = world.CreateObject("X");
  o.AddComponent<Probe>();
  EXPECT_EQ(journal, (Journal{"X:OnCreate", "X:OnEnable"}));
  journal.clear();
  SceneObject& hidden = world.CreateObject("H");
  // Deactivated before the probe is added, so both hooks wait for SetActive(true).
  hidden.SetActive(false);
  hidden.AddComponent<Probe>();
  EXPECT_TRUE(journal.empty());
  hidden.SetActive(true);
  EXPECT_EQ(journal, (Journal{"H:OnCreate", "H:OnEnable"}));
}

TEST_F(LifecycleTest, StartWaitsForFirstEnableAndRunsOnce) {
  SceneObject& o = world.CreateObject("X");
  auto& p = o.AddComponent<Probe>();
  // AddComponent has already enabled the probe once, so OnStart depends on being enabled when a
  // frame runs, not on OnEnable alone.
  p.SetEnabled(false);
  world.Frame(0.02f);
  EXPECT_TRUE(Only(journal, "OnStart").empty());
  p.SetEnabled(true);
  world.Frame(0.02f);
  p.SetEnabled(false);
  p.SetEnabled(true);
  world.Frame(0.02f);
  EXPECT_EQ(Only(journal, "OnStart"), (Journal{"X:OnStart"}));
  // Three frames ran but the probe was disabled in the first, which leaves two updates. Toggling
  // it before the third brought no second OnStart.
  EXPECT_EQ(Only(journal, "OnUpdate").size(), 2u);
}

TEST_F(LifecycleTest, HandlesReadEmptyOnlyAfterTheFlush) {
  SceneObject& o = Make(Family(true));
  engine::Ref<SceneObject> root = o.ref();
  // A handle to a component on a child, to show that destroying the root reaches down the tree.
  engine::Ref<Probe> child = o.Find("A")->GetComponent<Probe>()->refAs<Probe>();
  EXPECT_EQ(root.live(), &o);
  world.Destroy(o);
  world.Destroy(o);  // twice is harmless
  EXPECT_TRUE(root);
  EXPECT_TRUE(root->destroyPending());
  EXPECT_TRUE(child);
  EXPECT_EQ(root.live(), nullptr);  // out of play from the moment it is destroyed
  EXPECT_EQ(child.live(), nullptr);
  world.Frame(0);
  EXPECT_FALSE(root);
  EXPECT_FALSE(child);
  EXPECT_EQ(root.live(), nullptr);
  // One each for P, A and B, so the second Destroy added no hooks.
  EXPECT_EQ(Only(journal, "OnDestroy").size(), 3u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  SceneObject& o = world.CreateObject("X");
  auto& a = o.AddComponent<Probe>();
  o.AddComponent<Probe>();
  world.Destroy(a);
  EXPECT_EQ(o.GetComponents<Probe>().size(), 1u);  // a destroyed component is not found
  world.Frame(0);
  // Counted only after the flush, which is when the destroyed probe leaves the object.
  EXPECT_EQ(o.componentCount(), 1u);
  EXPECT_EQ(Only(journal, "OnDestroy"), (Journal{"X:OnDestroy"}));
}

TEST_F(LifecycleTest, WorldTeardownDisablesAndDestroysEverything) {
  Journal j;
  {
    World w;
    RegisterProbe(w.types());
    // The journal is set after AddComponent returns, so the create and enable lines went to the
    // fixture's sink and j receives the teardown.
    w.CreateObject("Y").AddComponent<Probe>().journal = &j;
    j.clear();
  }
  EXPECT_EQ(j, (Journal{"Y:OnDisable", "Y:OnDestroy"}));
}

// A destroyed hook that makes an object again: those get their hooks in later rounds of the
// teardown, and one that never stops is cut off with an error instead of looping for ever.
class Phoenix : public engine::Component {
 public:
  // Static, so the count outlives the components and their World.
  static inline int destroyed = 0;
  int rebirths = 0;  // how many more times it comes back

 protected:
  void OnDestroy() override {
    ++destroyed;
    // Each hook makes one successor with one rebirth fewer, so a start value of n gives n + 1
    // hooks if nothing cuts the chain.
    if (rebirths > 0) world().CreateObject("phoenix").AddComponent<Phoenix>().rebirths = rebirths - 1;
  }
};

TEST(WorldTeardownTest, ObjectsMadeByTeardownHooksAreTornDownTooWithinBounds) {
  struct Case {
    int rebirths;
    int destroyedHooks;
    std::size_t errors;
  };
  // With 3 the hooks run for 3, 2, 1 and 0, four in all. With 1000 the teardown stops after eight
  // and logs one error.
  for (const Case& c : {Case{0, 1, 0}, Case{3, 4, 0}, Case{1000, 8, 1}}) {
    SCOPED_TRACE(c.rebirths);
    engine::LogCapture log;
    Phoenix::destroyed = 0;
    {
      World w;
      w.CreateObject("phoenix").AddComponent<Phoenix>().rebirths = c.rebirths;
    }
    EXPECT_EQ(Phoenix::destroyed, c.destroyedHooks);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "World teardown: objects were still being made"), c.errors);
  }
}

struct CurrentCase {
  const char* name;
  std::vector<int> destroyOrder;  // of Worlds 0, 1, 2, created in that order
};

TEST(CurrentWorldTest, IsTheNewestLiveWorldWhateverOrderWorldsGoIn) {
  const std::vector<CurrentCase> cases = {
      {"newest first", {2, 1, 0}},
      {"oldest first", {0, 1, 2}},
      {"middle first", {1, 0, 2}},
      {"oldest, then newest", {0, 2, 1}},
  };
  for (const CurrentCase& cc : cases) {
    SCOPED_TRACE(cc.name);
    // A World left alive from before would break the last check of each case, which expects
    // nullptr.
    ASSERT_EQ(World::Current(), nullptr);
    std::vector<std::unique_ptr<World>> worlds;
    for (int i = 0; i < 3; ++i) worlds.push_back(std::make_unique<World>());
    EXPECT_EQ(World::Current(), worlds.back().get());
    for (int gone : cc.destroyOrder) {
      // Resetting the slot without erasing it keeps the other indexes valid and the vector in
      // creation order, so the last slot still filled is the newest World. For {0, 2, 1} that is
      // World 2, then World 1, then none.
      worlds[static_cast<std::size_t>(gone)].reset();
      World* newest = nullptr;
      for (auto& w : worlds)
        if (w) newest = w.get();
      EXPECT_EQ(World::Current(), newest);
    }
  }
}

TEST(CurrentWorldTest, IsTheFramingWorldInsideItsFrameAndTheNewestAfter) {
  World older;
  RegisterProbe(older.types());
  World newer;
  World* seen = nullptr;
  Probe& p = older.CreateObject("p").AddComponent<Probe>();
  p.hookToAct = "OnUpdate";
  // Current() has to be read from inside the frame, so the probe's action does it during OnUpdate.
  p.action = [&](Probe&) { seen = World::Current(); };
  older.Frame(1.0f / 60);
  EXPECT_EQ(seen, &older);
  EXPECT_EQ(World::Current(), &newer);
}

}  // namespace
}  // namespace enginetest
