/*
 * Drives the animator state machine through a real world: a prefab with an inline JSON controller
 * is written to a temporary asset folder, loaded and instantiated, then stepped by fixed frames.
 * Tests set parameters between frames and read the state back, since a transition is taken while a
 * frame runs, not in the setter. The same controller text serves the parameter, state and lifetime
 * tests, so changing its exit times or transitions shifts the frame counts they rely on. Malformed
 * controllers go through their own small prefabs, and the logged error is compared with the JSON
 * path of the fault.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Animator;
using testsupport::TempAssets;

// Exit times are tested by counting these steps: at normal time scale 60 frames make one game
// second, so "Die" (exit time 1) lasts 60 frames and "Hit" (0.5) lasts 30.
constexpr float kFrame = 1.0f / 60.0f;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Frame(kFrame);
}

// A character-like controller: idle until started, running while not held, dying on a trigger,
// a hit state that returns after half a second.
constexpr const char* kController = R"({
  "parameters": [ { "name": "isDown", "type": "bool", "default": true },
                  { "name": "isDie", "type": "trigger" } ],
  "default": "Idle",
  "states": [ "Idle", "Run", { "name": "Die" }, "Hit", "Moved" ],
  "transitions": [
    { "from": "Idle", "to": "Run", "conditions": [ { "bool": "isStart" }, { "bool": "isDown", "equals": false } ] },
    { "from": "Run", "to": "Idle", "conditions": [ { "bool": "isDown", "equals": true } ] },
    { "from": "any", "to": "Die", "conditions": [ { "trigger": "isDie" } ] },
    { "from": "Idle", "to": "Moved", "conditions": [ { "trigger": "Move" } ] },
    { "from": "Die", "to": "Hit", "exitTime": 1 },
    { "from": "Hit", "to": "Idle", "exitTime": 0.5 }
  ]
})";

// The folder is declared before the world, so it is destroyed after it and outlives everything
// that was loaded from it.
struct Fixture {
  TempAssets assets;
  std::unique_ptr<engine::World> world;

  // The prefab has to be on disk before anything is spawned. With `active` false the object starts
  // inactive, which lets a test set parameters before the animator has ever run.
  explicit Fixture(bool active = true) {
    assets.Write("Prefabs/Role.prefab", std::string(R"({ "name": "Role", "active": )") + (active ? "true" : "false") +
                                            R"(, "components": [ { "type": "Animator", "controller": )" + kController +
                                            " } ] }");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
  }
  // Each call adds another instance to the same world. The world owns it, so the reference is good
  // only until that object is destroyed.
  Animator& Spawn() {
    engine::SceneObject* o = world->Instantiate("Prefabs/Role");
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<Animator>();
  }
};

TEST(AnimatorParams, SetOnAnInactiveObjectAreKept) {
  Fixture f(false);
  Animator& a = f.Spawn();
  EXPECT_FALSE(a.object().activeInHierarchy());
  EXPECT_TRUE(a.GetBool("isDown")) << "declared default";
  a.SetBool("isDown", false);
  a.SetBool("isStart", true);
  a.SetTrigger("isDie");
  Frames(*f.world, 3);
  EXPECT_FALSE(a.GetBool("isDown"));
  EXPECT_TRUE(a.GetBool("isStart"));
  EXPECT_TRUE(a.GetTrigger("isDie")) << "nothing consumes a trigger while inactive";
  EXPECT_EQ(a.CurrentState(), "Idle");

  // Both ways out of "Idle" are open now: isStart with isDown false leads to "Run", and the kept
  // isDie leads to "Die". "Run" is listed first in the controller, yet the any-state transition
  // wins.
  a.object().SetActive(true);
  EXPECT_FALSE(a.GetBool("isDown"));
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Die") << "the any-state trigger goes first";
  EXPECT_FALSE(a.GetTrigger("isDie"));
}

TEST(AnimatorParams, UndeclaredAreCreatedAndKindsAreKeptApart) {
  engine::LogCapture log;
  Fixture f;
  Animator& a = f.Spawn();
  EXPECT_FALSE(a.GetBool("Hide"));
  EXPECT_FALSE(a.HasParameter("Hide"));
  a.SetBool("Hide", true);
  EXPECT_TRUE(a.GetBool("Hide"));
  // The controller declares isDie as a trigger, so the bool setter must leave it unset and warn,
  // unlike "Hide" above, which no one declared and which is created on first set.
  a.SetBool("isDie", true);  // a trigger
  EXPECT_FALSE(a.GetTrigger("isDie"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'isDie' is a trigger, not a bool"), 1u);
  a.SetTrigger("isDie");
  a.ResetTrigger("isDie");
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Idle") << "a reset trigger fires nothing";
}

// "Move" is missing from the controller's parameter list and is named only by the transition from
// "Idle", so this also covers a trigger created by setting it.
TEST(AnimatorStates, TriggerIsConsumedOnlyByTheTransitionTaken) {
  Fixture f;
  Animator& a = f.Spawn();
  a.SetTrigger("Move");
  EXPECT_TRUE(a.GetTrigger("Move"));
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Moved");
  EXPECT_FALSE(a.GetTrigger("Move"));
  a.SetTrigger("Move");  // no transition from "Moved" names it: it stays set
  Frames(*f.world, 10);
  EXPECT_EQ(a.CurrentState(), "Moved");
  EXPECT_TRUE(a.GetTrigger("Move"));
}

TEST(AnimatorStates, BoolConditions) {
  struct Case {
    bool isStart, isDown;
    const char* state;
  };
  // All four combinations, each in a fresh world so that no state carries over; the two conditions
  // are joined by "and", so only isStart true with isDown false leaves "Idle".
  const Case cases[] = {{false, true, "Idle"}, {true, true, "Idle"}, {false, false, "Idle"}, {true, false, "Run"}};
  for (const Case& c : cases) {
    Fixture f;
    Animator& a = f.Spawn();
    a.SetBool("isStart", c.isStart);
    a.SetBool("isDown", c.isDown);
    Frames(*f.world, 2);
    EXPECT_EQ(a.CurrentState(), c.state) << "isStart " << c.isStart << " isDown " << c.isDown;
  }
  Fixture f;
  Animator& a = f.Spawn();
  a.SetBool("isStart", true);
  a.SetBool("isDown", false);
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Run");
  a.SetBool("isDown", true);
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Idle");
}

// An animator that took nothing for a while is not evaluated again until something it depends
// on changes: each change below comes after frames in which nothing could happen.
TEST(AnimatorStates, AChangeAfterQuietFramesIsTakenInTheNextFrame) {
  Fixture f;
  Animator& a = f.Spawn();
  Frames(*f.world, 5);
  a.SetBool("isStart", true);
  Frames(*f.world, 5);
  EXPECT_EQ(a.CurrentState(), "Idle");  // isDown is still true
  a.SetBool("isDown", false);
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Run");
  Frames(*f.world, 5);
  a.SetTrigger("isDie");
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Die");
  // 60 frames reach the exit time of 1 and one is to spare; "Hit" needs 30 more to end, so the
  // state read here cannot already be "Idle".
  Frames(*f.world, 61);  // past the exit time: the clock alone moves it on
  EXPECT_EQ(a.CurrentState(), "Hit");
  // Giving the animator the controller it already has restarts it in the default state at once,
  // with no frame in between.
  a.SetController(a.controller());
  EXPECT_EQ(a.CurrentState(), "Idle");
  a.SetBool("isStart", true);
  a.SetBool("isDown", false);
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Run");
}

TEST(AnimatorStates, ExitTimeCountsGameSecondsInTheState) {
  Fixture f;
  Animator& a = f.Spawn();
  a.SetTrigger("isDie");
  Frames(*f.world, 1);
  ASSERT_EQ(a.CurrentState(), "Die");
  // The frame that entered "Die" does not count towards its time: 59 frames later the clock is at
  // 59/60, and the next one reaches 1.
  Frames(*f.world, 59);
  EXPECT_EQ(a.CurrentState(), "Die");
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Hit");
  // Each frame now adds 1/120 of a game second, so the 0.5 of "Hit" takes 60 frames instead of 30;
  // after 59 the clock is at about 0.492.
  f.world->time().timeScale = 0.5f;
  Frames(*f.world, 59);
  EXPECT_EQ(a.CurrentState(), "Hit");
  EXPECT_NEAR(a.stateTime(), 59 * kFrame * 0.5f, 1e-4);
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Idle");
}

TEST(AnimatorStates, RestartFromTheDefaultStateOnReactivation) {
  Fixture f;
  Animator& a = f.Spawn();
  a.SetBool("isStart", true);
  a.SetBool("isDown", false);
  Frames(*f.world, 1);
  ASSERT_EQ(a.CurrentState(), "Run");
  a.object().SetActive(false);
  Frames(*f.world, 5);
  EXPECT_EQ(a.CurrentState(), "Run") << "an inactive animator holds still";
  // The restart happens inside SetActive, before any frame. As the parameters survive it, the next
  // frame goes straight back to "Run".
  a.object().SetActive(true);
  EXPECT_EQ(a.CurrentState(), "Idle");
  EXPECT_TRUE(a.GetBool("isStart")) << "parameters are kept";
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Run");
}

TEST(AnimatorStates, ReactivationRestartsTheExitTimeClock) {
  Fixture f;
  Animator& a = f.Spawn();
  a.SetTrigger("isDie");
  Frames(*f.world, 1);
  Frames(*f.world, 50);
  a.object().SetActive(false);
  a.object().SetActive(true);
  // The first isDie was used up on entering "Die", so it has to be set again. Had the old clock
  // gone on, 50 + 30 frames would pass the 60 of the exit time and the state would be "Hit".
  a.SetTrigger("isDie");
  Frames(*f.world, 1);
  EXPECT_EQ(a.CurrentState(), "Die");
  Frames(*f.world, 30);
  EXPECT_EQ(a.CurrentState(), "Die");
}

TEST(AnimatorController, MalformedControllerIsReportedAndTheTemplateLoadsAsNothing) {
  struct Case {
    const char* controller;
    const char* where;
  };
  // Each controller has one fault. The Animator is the prefab's only component, hence
  // /components/0, and list positions count from 0: the second "A" is states/1.
  const Case cases[] = {
      {R"("Idle")", "/components/0/controller: expected an object"},
      {R"({ "default": "Idle" })", "/components/0/controller/states: expected a non-empty list"},
      {R"({ "states": [] })", "/components/0/controller/states: expected a non-empty list"},
      {R"({ "states": [ "A", "A" ] })", "/components/0/controller/states/1: state 'A' appears twice"},
      {R"({ "states": [ "any" ] })", "/components/0/controller/states/0:"},
      {R"({ "states": [ "A" ], "default": "B" })", "/components/0/controller/default: unknown state 'B'"},
      {R"({ "states": [ "A" ], "speed": 2 })", "/components/0/controller/speed: unknown key"},
      {R"({ "states": [ "A" ], "transitions": [ { "from": "A", "to": "Jump", "exitTime": 1 } ] })",
       "/components/0/controller/transitions/0/to: unknown state 'Jump'"},
      {R"({ "states": [ "A", "B" ], "transitions": [ { "from": "A", "to": "B" } ] })",
       "/components/0/controller/transitions/0: a transition needs conditions or an exit time"},
      {R"({ "states": [ "A", "B" ], "transitions": [ { "from": "A", "to": "B", "exitTime": -1 } ] })",
       "/components/0/controller/transitions/0/exitTime:"},
      {R"({ "states": [ "A", "B" ], "parameters": [ { "name": "p", "type": "bool" } ],
            "transitions": [ { "from": "A", "to": "B", "conditions": [ { "trigger": "p" } ] } ] })",
       "/components/0/controller/transitions/0/conditions/0/trigger: parameter 'p' is a bool, not a trigger"},
      {R"({ "states": [ "A", "B" ], "transitions": [ { "from": "A", "to": "B", "conditions": [ { "bool": "p", "trigger": "q" } ] } ] })",
       "/components/0/controller/transitions/0/conditions/0: expected one of"},
      {R"({ "states": [ "A" ], "parameters": [ { "name": "t", "type": "trigger", "default": true } ] })",
       "/components/0/controller/parameters/0/default:"},
      {R"({ "states": [ "A" ], "parameters": [ { "name": "t", "type": "float" } ] })",
       "/components/0/controller/parameters/0/type:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    TempAssets assets;
    assets.Write("Prefabs/Bad.prefab",
                 std::string(R"({ "name": "Bad", "components": [ { "type": "Animator", "controller": )") +
                     c.controller + " } ] }");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    engine::World w(o);
    // Capturing starts once the world is built, so only messages from loading are counted. The
    // template is asked for twice, by LoadTemplate and by Instantiate, and the single error shows
    // that the second failure is silent.
    engine::LogCapture log;
    EXPECT_EQ(w.resources().LoadTemplate("Prefabs/Bad"), nullptr);
    EXPECT_EQ(w.Instantiate("Prefabs/Bad"), nullptr);
    EXPECT_EQ(w.rootCount(), 0u);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << "reported once";
    EXPECT_NE(log.Lines()[0].text.find("Bad.prefab"), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(c.where), std::string::npos) << log.Lines()[0].text;
  }
}

// With no transitions to take it, a trigger stays set through the frames, and the state name is
// empty rather than some default.
TEST(AnimatorController, WithoutControllerKeepsParametersAndHasNoState) {
  engine::World w;
  auto& a = w.CreateObject("o").AddComponent<Animator>();
  a.SetTrigger("IsTrigger");
  Frames(w, 2);
  EXPECT_TRUE(a.GetTrigger("IsTrigger"));
  EXPECT_EQ(a.CurrentState(), "");
}

TEST(AnimatorController, InstancesOfATemplateShareTheControllerParsedOnceAndKeepParametersOfTheirOwn) {
  Fixture f;
  Animator& a = f.Spawn();
  Animator& b = f.Spawn();
  ASSERT_NE(a.controller(), nullptr);
  // The pointers are compared, not the contents: both instances must hold the same parsed object,
  // while a bool set on one leaves the other at its declared default.
  EXPECT_EQ(a.controller(), b.controller());
  a.SetBool("isDown", false);
  EXPECT_TRUE(b.GetBool("isDown"));
}

TEST(AnimatorLifecycle, DestroyedAnimatorIsDroppedFromEvaluation) {
  Fixture f;
  Animator& a = f.Spawn();
  // A second animator stays alive, so the world still has one to evaluate after the first is gone.
  f.Spawn();
  f.world->Destroy(a.object());
  Frames(*f.world, 3);  // ASan: no evaluation of the freed animator
  EXPECT_EQ(f.world->rootCount(), 1u);
}

}  // namespace
