// Hooks may change the tree while the World walks it: nothing is skipped, nothing is called
// twice, and nothing freed is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/probe.h"

namespace enginetest {
namespace {

using engine::SceneObject;
using engine::World;

// Probes write their hook calls as "name:Hook" lines through one static sink, which points at this
// fixture's journal while a test runs.
class IterationTest : public ::testing::Test {
 protected:
  IterationTest() {
    RegisterProbe(world.types());
    Probe::sink = &journal;
  }
  // Members go after this body, the journal before the world. Clearing the sink first keeps hooks
  // run by the world's teardown from writing to a journal that no longer exists.
  ~IterationTest() override { Probe::sink = nullptr; }

  Probe& Spawn(const std::string& name, bool active = true) {
    SceneObject& o = world.CreateObject(name);
    // Set before the Probe is added, so on an inactive object the component waits for activation
    // and no enable is recorded.
    o.SetActive(active);
    return o.AddComponent<Probe>();
  }
  std::size_t Calls(const std::string& line) const { return std::count(journal.begin(), journal.end(), line); }

  World world;
  Journal journal;
};

struct MutationCase {
  const char* name;
  const char* hook;  // where the actor, between objects "1" and "2" in update order, acts
  std::function<void(World&)> act;
  // For the frame in which it acts: how often each object's `hook` ran.
  std::map<std::string, std::size_t> callsThisFrame;
};

TEST_F(IterationTest, HookChangingTheTreeSkipsNothingAndRepeatsNothing) {
  const std::vector<MutationCase> cases = {
      {"destroy a later object", "OnUpdate", [](World& w) { w.Destroy(*w.Find("2")); }, {{"1", 1}, {"2", 0}, {"3", 1}}},
      {"destroy an earlier object",
       "OnUpdate",
       [](World& w) { w.Destroy(*w.Find("1")); },
       {{"1", 1}, {"2", 1}, {"3", 1}}},
      {"deactivate a later object",
       "OnUpdate",
       [](World& w) { w.Find("2")->SetActive(false); },
       {{"1", 1}, {"2", 0}, {"3", 1}}},
      {"deactivate and reactivate a later object",
       "OnUpdate",
       [](World& w) {
         // Off and on again before its turn in the update comes, so it still runs once in this
         // frame.
         SceneObject* two = w.Find("2");
         two->SetActive(false);
         two->SetActive(true);
       },
       {{"1", 1}, {"2", 1}, {"3", 1}}},
      {"create an object: it waits for its first frame",
       "OnUpdate",
       [](World& w) { w.CreateObject("new").AddComponent<Probe>(); },
       {{"1", 1}, {"new", 0}}},
      {"activate an inactive object: it waits for its first frame",
       "OnUpdate",
       [](World& w) { w.root(w.rootCount() - 1)->SetActive(true); },
       {{"1", 1}, {"late", 0}}},
      {"destroy a later object in a fixed step",
       "OnFixedStep",
       [](World& w) { w.Destroy(*w.Find("3")); },
       {{"1", 1}, {"2", 1}, {"3", 0}}},
  };
  // The cases share the fixture's world, so each has to leave it empty for the next.
  for (const MutationCase& c : cases) {
    SCOPED_TRACE(c.name);
    World& w = world;
    Spawn("1");
    Probe& actor = Spawn("actor");
    Spawn("2");
    Spawn("3");
    // Spawned last, so the activation case can reach it as the last root.
    Spawn("late", false);
    w.Frame(0.02f);  // everyone started
    journal.clear();
    actor.hookToAct = c.hook;
    // Refers to c by reference, which holds because the actor is destroyed before the loop moves
    // on.
    actor.action = [&](Probe&) { c.act(w); };
    // The fixed step case expects one OnFixedStep call for "1" and "2", so this frame time must
    // yield exactly one fixed step.
    w.Frame(0.02f);
    for (auto& [obj, n] : c.callsThisFrame) EXPECT_EQ(Calls(obj + ":" + c.hook), n) << obj;
    // Next frame: whoever is alive and active runs exactly once, newcomers start first.
    journal.clear();
    // Looks for lasting damage from the change, such as an object left out of the walk or entered
    // in it twice.
    w.Frame(0.02f);
    for (std::size_t i = 0; i < w.rootCount(); ++i) {
      SceneObject* o = w.root(i);
      const std::size_t expected = o->activeInHierarchy() ? 1 : 0;
      EXPECT_EQ(Calls(o->name() + ":OnUpdate"), expected) << o->name();
      EXPECT_LE(Calls(o->name() + ":OnStart"), 1u);
    }
    // Runs backwards so that a destroy cannot shift the roots still to come. The test before the
    // decrement ends the loop after index 0 without an unsigned index going below zero.
    for (std::size_t i = w.rootCount(); i-- > 0;) w.Destroy(*w.root(i));
    w.Frame(0);
    journal.clear();
  }
}

// Enable/disable hooks always alternate for one component, whatever the hooks do meanwhile.
void ExpectAlternating(const Journal& j, const std::string& obj) {
  // Starts as not enabled, so a disable that comes first fails as well.
  bool enabled = false;
  for (const std::string& line : j) {
    if (line == obj + ":OnEnable") {
      EXPECT_FALSE(enabled) << obj << " enabled twice";
      enabled = true;
    } else if (line == obj + ":OnDisable") {
      EXPECT_TRUE(enabled) << obj << " disabled while not enabled";
      enabled = false;
    }
  }
}

TEST_F(IterationTest, ActivationHooksThatFlipOtherObjectsKeepStatesConsistent) {
  SceneObject& root = world.CreateObject("root");
  // Inactive before the children are added, so no hook of theirs runs until the root is switched
  // on.
  root.SetActive(false);
  SceneObject& a = world.CreateObject("a", &root);
  SceneObject& b = world.CreateObject("b", &root);
  SceneObject& c = world.CreateObject("c", &b);
  Probe& pa = a.AddComponent<Probe>();
  b.AddComponent<Probe>();
  Probe& pc = c.AddComponent<Probe>();
  // a's enable deactivates b (not yet walked); c's enable (never reached) would reactivate a.
  pa.hookToAct = "OnEnable";
  pa.action = [&](Probe&) { b.SetActive(false); };
  pc.hookToAct = "OnEnable";
  pc.action = [&](Probe&) { a.SetActive(false); };
  // The walk reaches a first, and its hook switches b off. Neither b nor its child c is then
  // created or enabled, which leaves two lines in the journal.
  root.SetActive(true);
  EXPECT_EQ(journal, (Journal{"a:OnCreate", "a:OnEnable"}));
  b.SetActive(true);  // now c enables and deactivates a
  for (const char* o : {"a", "b", "c"}) ExpectAlternating(journal, o);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(pa.isActiveAndEnabled());
  EXPECT_TRUE(pc.isActiveAndEnabled());
  EXPECT_EQ(Calls("c:OnCreate"), 1u);
}

TEST_F(IterationTest, DisableHookThatDestroysItsParentIsSafe) {
  SceneObject& parent = world.CreateObject("parent");
  SceneObject& child = world.CreateObject("child", &parent);
  Probe& p = child.AddComponent<Probe>();
  p.hookToAct = "OnDisable";
  // Destroys the parent while its own deactivation is still calling the child's hook. The child is
  // disabled by then, so the destruction must not record a second OnDisable.
  p.action = [&](Probe&) { world.Destroy(parent); };
  parent.SetActive(false);
  world.Frame(0);
  EXPECT_EQ(world.rootCount(), 0u);
  EXPECT_EQ(journal, (Journal{"child:OnCreate", "child:OnEnable", "child:OnDisable", "child:OnDestroy"}));
}

TEST_F(IterationTest, DestroyedHookThatDestroysOthersAndItselfFlushesInTheSameFrame) {
  Probe& a = Spawn("a");
  Spawn("b");
  a.hookToAct = "OnDestroy";
  // Runs while destroyed objects are being flushed. The destroy of b made here must take effect in
  // the same Frame(0), and the object created here must survive it.
  a.action = [&](Probe& self) {
    world.Destroy(*world.Find("b"));
    world.Destroy(self.object());  // already being destroyed: harmless
    world.CreateObject("born-in-flush");
  };
  world.Destroy(a.object());
  world.Frame(0);
  ASSERT_EQ(world.rootCount(), 1u);
  EXPECT_EQ(world.root(0)->name(), "born-in-flush");
  EXPECT_EQ(Calls("b:OnDestroy"), 1u);
  EXPECT_EQ(Calls("a:OnDestroy"), 1u);
}

TEST_F(IterationTest, ExceptionInAHookIsLoggedWithHookAndObjectAndTheFrameGoesOn) {
  engine::LogCapture log;
  Probe& bad = Spawn("bad");
  Spawn("good");
  world.Frame(0.02f);
  journal.clear();
  bad.hookToAct = "OnUpdate";
  bad.action = [](Probe&) { throw std::runtime_error("boom"); };
  world.Frame(0.02f);
  world.Frame(0.02f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Exception in OnUpdate of 'bad' (Probe): boom"), 1u);
  // The good object comes after the bad one in the update, so two calls show that the throw did
  // not cut the walk short. The bad one is called in both frames too: an exception does not
  // disable it.
  EXPECT_EQ(Calls("good:OnUpdate"), 2u);
  EXPECT_EQ(Calls("bad:OnUpdate"), 2u);
}

}  // namespace
}  // namespace enginetest
