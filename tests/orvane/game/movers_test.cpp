/*
 * Drives the three scenery movers with fixed steps and checks how far each one travels. A step
 * depends on the static run flags in GameManager, which SetRun() writes, and for some movers on
 * the manager's speed factor; groups also take their speed and thresholds from a config file named
 * after their object. Tests therefore write the config, build the mover and set the run state
 * before the first step. The cases cover speeds, texture wrap-around, the recycling queue of a
 * group, content errors, progress posts and the field template.
 */
#include "orvane/game/movers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "orvane/core/event_bus.h"
#include "orvane/data/move_config.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/scene_bg_layer.h"
#include "orvane/register.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/temp_assets.h"

namespace Orvane::MoversTests {
namespace {

constexpr float kStep = engine::Time::kFixedStep;

enum class RunState { Idle, Running, Held, Dead };

// Two flags make four states: Running sets both, Held only isStart, Dead only isMove, and Idle
// neither. In the speed table Held, Idle and Dead give the same distances at factor 1, so full
// movement takes both flags.
void SetRun(RunState run) {
  GameManager::isStart = run == RunState::Running || run == RunState::Held;
  GameManager::isMove = run == RunState::Running || run == RunState::Dead;
}

const char* RunName(RunState run) {
  switch (run) {
    case RunState::Idle: return "idle";
    case RunState::Running: return "running";
    case RunState::Held: return "held";
    case RunState::Dead: return "dead";
  }
  return "?";
}

// Records the progress the movers post.
class ProgressRecorder : public Subscriber {
 public:
  // The bus is a shared instance that outlives the recorder, so the destructor has to unregister
  // it; a later post could otherwise reach a destroyed object. By the time this body runs, `seen`
  // is constructed and the DeclareHandlers() override is in effect.
  ProgressRecorder() { EventBus::Instance().Register(*this); }
  ~ProgressRecorder() override { EventBus::Instance().UnRegister(*this); }
  std::vector<float> seen;

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&ProgressRecorder::Progress>(EventCMD::LEVEL_PROGRESS);
  }

 private:
  void Progress(float v) { seen.push_back(v); }
};

class MoversTest : public ::testing::Test {
 protected:
  // The overlay root is listed first, and a config written there takes the place of a fixture file
  // with the same path: Cloud scrolls at 50 in the queue test and at 1.5 in the template test.
  MoversTest()
      : world_(engine::WorldOptions{
            .assetRoots = {overlay_.root(), ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
            .dataDir = data_.path()}) {
    RegisterTypes(world_.types());
    // The run flags are static and outlive a test, so they are put back to idle at both ends.
    SetRun(RunState::Idle);
  }
  ~MoversTest() override { SetRun(RunState::Idle); }

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world_.Frame(kStep);
  }
  void WriteMoveConfig(const std::string& name, const std::string& json) {
    overlay_.Write("Config/Move/" + name + ".asset", json);
  }
  // A group object `name` with `count` inactive decorations at x 10 and heights 1, 2, 3, ...
  MoveByRandom& MakeGroup(const std::string& name, int count) {
    engine::SceneObject& group = world_.CreateObject(name);
    for (int i = 0; i < count; ++i) {
      engine::SceneObject& d = world_.CreateObject(name + std::to_string(i), &group);
      d.transform().SetLocalPosition({10, static_cast<float>(i + 1), 0});
      d.SetActive(false);
    }
    return group.AddComponent<MoveByRandom>();
  }
  MoveByRepeat& MakeBackground(const std::string& name, float speed, bool isFollow, bool withRenderer = true) {
    engine::SceneObject& o = world_.CreateObject(name);
    if (withRenderer) o.AddComponent<engine::SpriteRenderer>();
    MoveByRepeat& m = o.AddComponent<MoveByRepeat>();
    m.speed = speed;
    m.isFollow = isFollow;
    return m;
  }
  MoveByBarrier& MakeBarrierMover(float moveSpeed) {
    MoveByBarrier& m = world_.CreateObject("Street").AddComponent<MoveByBarrier>();
    m.moveSpeed = moveSpeed;
    return m;
  }
  static float X(const engine::SceneObject* o) { return o->transform().localPosition().x; }
  static float Y(const engine::SceneObject* o) { return o->transform().localPosition().y; }

  testing::TempDataDir data_;
  testsupport::TempAssets overlay_;
  engine::World world_;
};

TEST_F(MoversTest, SpeedsFollowTheRunStateAndSpeedFactor) {
  struct Case {
    RunState run;
    float moveSpeed;
    // Worked out for a step of 0.02 s: the barrier moves 3 * 0.02 = 0.06 and a group 1.5 * 0.02 =
    // 0.03. Outside a run, movers that follow stand still, while a group that does not follow goes
    // on at 0.3 of its speed, 0.009. The speed factor multiplies these, so Held at 2 gives 0.018.
    float barrier, follow, drift;  // units moved left per step
    // A background moves by speed / 1000 per step: 2 gives 0.002, or 0.0006 at the stop factor of
    // 0.3.
    float repeatFollow, repeatDrift;  // texture widths per step
  };
  // Barrier 3 u/s, groups 1.5 u/s, backgrounds 2 thousandths per step.
  const Case cases[] = {
      {RunState::Running, 1, 0.06f, 0.03f, 0.03f, 0.002f, 0.002f},
      {RunState::Held, 1, 0, 0, 0.009f, 0, 0.0006f},
      {RunState::Idle, 1, 0, 0, 0.009f, 0, 0.0006f},
      {RunState::Dead, 1, 0, 0, 0.009f, 0, 0.0006f},
      {RunState::Running, 2, 0.12f, 0.06f, 0.06f, 0.002f, 0.002f},  // the texture ignores the factor
      {RunState::Running, 0, 0, 0, 0, 0.002f, 0.002f},
      {RunState::Held, 2, 0, 0, 0.018f, 0, 0.0006f},
  };
  // The far second threshold of -100 keeps the leader from handing over during the ten steps,
  // which carry it 0.6 units at the most.
  WriteMoveConfig("Follow", R"({"speed": 1.5, "isFollow": true, "isRandom": false, "moveX": [10, -100, -200]})");
  WriteMoveConfig("Drift", R"({"speed": 1.5, "isFollow": false, "isRandom": false, "moveX": [10, -100, -200]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RunName(c.run)) + " x" + std::to_string(c.moveSpeed));
    // A new world per case starts the movers at their first positions and with a fresh stop
    // factor, which a drifting group would otherwise keep from an earlier case.
    engine::World world(engine::WorldOptions{.assetRoots = {overlay_.root()}, .dataDir = data_.path()});
    RegisterTypes(world.types());
    // Two decorations are the fewest a group accepts. The first child is returned because it leads
    // the queue and is the one that moves.
    auto group = [&](const std::string& name) -> engine::SceneObject& {
      engine::SceneObject& g = world.CreateObject(name);
      for (int i = 0; i < 2; ++i)
        world.CreateObject(name + std::to_string(i), &g).transform().SetLocalPosition({10, 0, 0});
      g.AddComponent<MoveByRandom>();
      return *g.child(0);
    };
    auto background = [&](bool isFollow) -> MoveByRepeat& {
      engine::SceneObject& o = world.CreateObject(isFollow ? "Sky" : "Sea");
      o.AddComponent<engine::SpriteRenderer>();
      MoveByRepeat& m = o.AddComponent<MoveByRepeat>();
      m.speed = 2;
      m.isFollow = isFollow;
      return m;
    };
    engine::SceneObject& street = world.CreateObject("Street");
    street.AddComponent<MoveByBarrier>().moveSpeed = 3;
    engine::SceneObject& follow = group("Follow");
    engine::SceneObject& drift = group("Drift");
    MoveByRepeat& sky = background(true);
    MoveByRepeat& sea = background(false);
    GameManager::Instance().SetMoveSpeed(c.moveSpeed);
    SetRun(c.run);
    constexpr int kSteps = 10;
    for (int i = 0; i < kSteps; ++i) world.Frame(kStep);
    EXPECT_NEAR(X(&street), -c.barrier * kSteps, 1e-4);
    EXPECT_NEAR(X(&follow), 10 - c.follow * kSteps, 1e-4);
    EXPECT_NEAR(X(&drift), 10 - c.drift * kSteps, 1e-4);
    EXPECT_NEAR(sky.OffSetX(), c.repeatFollow * kSteps, 1e-5);
    EXPECT_NEAR(sea.OffSetX(), c.repeatDrift * kSteps, 1e-5);
    EXPECT_NEAR(sea.Material()->mainTextureOffset.x, c.repeatDrift * kSteps, 1e-5);
    EXPECT_EQ(sea.Material()->mainTextureOffset.y, 0);
  }
}

TEST_F(MoversTest, ANonFollowingGroupKeepsTheStopFactorOnceTheRunHasStopped) {
  WriteMoveConfig("Drift", R"({"speed": 1.5, "isFollow": false, "isRandom": false, "moveX": [10, -100, -200]})");
  MoveByRandom& drift = MakeGroup("Drift", 2);
  MoveByRepeat& sea = MakeBackground("Sea", 2, false);
  engine::SceneObject* leader = drift.object().child(0);
  SetRun(RunState::Running);
  Step();
  EXPECT_NEAR(X(leader), 10 - 0.03f, 1e-5);
  EXPECT_EQ(drift.RoleStopSpeed(), 1);
  SetRun(RunState::Held);
  Step();
  EXPECT_NEAR(X(leader), 10 - 0.039f, 1e-5);
  SetRun(RunState::Running);
  // Back to running, the group stays at the slow pace: two more steps of 0.009 bring the leader
  // from 9.961 to 9.943, where full speed would give 9.901.
  Step(2);
  EXPECT_NEAR(X(leader), 10 - 0.039f - 2 * 0.009f, 1e-5);  // still at 0.3 of its speed
  EXPECT_FLOAT_EQ(drift.RoleStopSpeed(), 0.3f);
  // The background's factor follows each step instead.
  EXPECT_NEAR(sea.OffSetX(), 0.002f + 0.0006f + 2 * 0.002f, 1e-6);
  // The background's factor is 1 again as soon as the run goes on, so its offset adds up to
  // 0.0066.
  EXPECT_EQ(sea.RoleStopSpeed(), 1);
}

TEST_F(MoversTest, ATextureOffsetThatReachesAWholeWidthStartsAgainAtZero) {
  struct Case {
    float speed;
    std::vector<float> offsets;  // after each step
  };
  const Case cases[] = {
      {500, {0.5f, 0, 0.5f, 0}},                        // 0.5 + 0.5 is exactly 1: 0, not 1
      {250, {0.25f, 0.5f, 0.75f, 0, 0.25f}},
      {300, {0.3f, 0.6f, 0.90000004f, 0, 0.3f}},        // 1.2: the remainder is dropped
  };
  SetRun(RunState::Running);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    MoveByRepeat& bg = MakeBackground("Bg" + std::to_string(c.speed), c.speed, true);
    for (float expected : c.offsets) {
      Step();
      EXPECT_FLOAT_EQ(bg.OffSetX(), expected);
      EXPECT_LT(bg.OffSetX(), 1);
      EXPECT_EQ(bg.Material()->mainTextureOffset.x, bg.OffSetX());
    }
    world_.Destroy(bg.object());
  }
}

// The two cases differ in isRandom. The authored heights 1, 2 and 3 lie outside the random range
// of 5 to 7, so a height tells which rule was applied; the authored x of 4 likewise differs from
// the first moveX value, 10.
TEST_F(MoversTest, AuthoredHeightsStayWithoutRandomAndRandomHeightsStayInTheirRange) {
  struct Case {
    bool isRandom;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.isRandom);
    const std::string name = c.isRandom ? "Rnd" : "Fixed";
    WriteMoveConfig(
        name,
        std::string(
            R"({"speed": 50, "isFollow": true, "moveX": [10, 0, -10], "randomY": {"x": 7, "y": 5}, "isRandom": )") +
            (c.isRandom ? "true" : "false") + "}");
    MoveByRandom& group = MakeGroup(name, 3);
    for (std::size_t i = 0; i < 3; ++i) group.object().child(i)->transform().SetLocalPosition({4, i + 1.0f, 0});
    SetRun(RunState::Running);
    Step();  // the queue is built before this step's move
    ASSERT_EQ(group.MoveList().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const engine::SceneObject* d = group.object().child(i);
      SCOPED_TRACE(i);
      if (c.isRandom) {
        EXPECT_GE(Y(d), 5);
        EXPECT_LE(Y(d), 7);
        // The leader is left out because the step just taken has already moved it.
        if (i > 0) {
          EXPECT_EQ(X(d), 10);
        }
      } else {
        EXPECT_EQ(Y(d), i + 1.0f);
        if (i > 0) {
          EXPECT_EQ(X(d), 4);  // nothing moves them before their turn
        }
      }
    }
    // Run the whole queue round once: every decoration is recycled to x 10.
    for (int s = 0; s < 100 && group.MoveList().front().get() == group.object().child(0); ++s) Step();
    // The loop ends as soon as the first child leaves the front of the queue. At one unit per
    // step, going from 10 down to -10 takes 20 steps; the limit of 100 ends it if recycling fails,
    // and the checks below then report that.
    const engine::SceneObject* recycled = group.object().child(0);
    EXPECT_FALSE(recycled->activeSelf());
    EXPECT_EQ(X(recycled), 10);
    if (c.isRandom) {
      EXPECT_GE(Y(recycled), 5);
      EXPECT_LE(Y(recycled), 7);
    } else {
      EXPECT_EQ(Y(recycled), 1);
    }
    EXPECT_EQ(recycled->transform().localPosition().z, 0);
    SetRun(RunState::Idle);
    world_.Destroy(group.object());
  }
}

TEST_F(MoversTest, TheQueueHandsOverAtMoveXThresholds) {
  // 50 u/s over 0.02 s: exactly one unit per step.
  WriteMoveConfig("Cloud", R"({"speed": 50, "isFollow": true, "isRandom": false, "moveX": [10, 0, -10]})");
  MoveByRandom& group = MakeGroup("Cloud", 3);
  engine::SceneObject* c0 = group.object().child(0);
  engine::SceneObject* c1 = group.object().child(1);
  engine::SceneObject* c2 = group.object().child(2);
  SetRun(RunState::Running);
  // Twenty-one steps take in the first hand-over at step 10, the recycling at step 20 and the next
  // hand-over at step 21. The positions are whole numbers, so they are compared exactly.
  for (int step = 1; step <= 21; ++step) {
    Step();
    SCOPED_TRACE(step);
    if (step < 10) {
      EXPECT_EQ(X(c0), 10.0f - step);
      EXPECT_FALSE(c1->activeSelf());
      EXPECT_FALSE(group.IsTempMove());
    } else if (step == 10) {  // the leader reached 0: the second is switched on, not yet moved
      EXPECT_EQ(X(c0), 0);
      EXPECT_TRUE(c1->activeSelf());
      EXPECT_EQ(X(c1), 10);
      EXPECT_TRUE(group.IsTempMove());
    } else if (step < 20) {
      EXPECT_EQ(X(c0), 10.0f - step);
      // The second begins to move one step after it is switched on: at step 11 it is at 9, and at
      // step 15 it is at 5 with the leader at -5, ten units ahead.
      EXPECT_EQ(X(c1), 20.0f - step);
      EXPECT_TRUE(c0->activeSelf());
    } else if (step == 20) {  // the leader reached -10: recycled to the back, waiting at 10
      EXPECT_EQ(X(c0), 10);
      EXPECT_FALSE(c0->activeSelf());
      EXPECT_EQ(X(c1), 0);
      ASSERT_EQ(group.MoveList().size(), 3u);
      EXPECT_EQ(group.MoveList()[0].get(), c1);
      EXPECT_EQ(group.MoveList()[1].get(), c2);
      EXPECT_EQ(group.MoveList()[2].get(), c0);
      EXPECT_FALSE(group.IsTempMove());
      // The new leader c1 already stands at 0, but c2 is switched on a step later: recycling and
      // the next hand-over do not fall in the same step.
      EXPECT_FALSE(c2->activeSelf());
    } else {  // the former second leads and hands over in turn
      EXPECT_EQ(X(c1), -1);
      EXPECT_TRUE(c2->activeSelf());
      EXPECT_EQ(X(c2), 10);
      EXPECT_EQ(X(c0), 10);
      EXPECT_FALSE(c0->activeSelf());
    }
  }
}

TEST_F(MoversTest, BrokenContentKeepsAMoverStillWithOneErrorLine) {
  struct Case {
    const char* name;
    int decorations;
    bool config;
    // Part of the text expected in the one error line. The case Neither lacks both a config and
    // enough decorations, yet the config alone is reported.
    const char* error;
  };
  const Case cases[] = {
      {"NoConfig", 3, false, "no MoveConfig at Config/Move/NoConfig"},
      {"Single", 1, true, "needs at least two decorations, has 1"},
      {"Empty", 0, true, "needs at least two decorations, has 0"},
      {"Neither", 1, false, "no MoveConfig"},
      {"Malformed", 3, true, "Malformed.asset"},  // reported by the loader, naming the file
  };
  SetRun(RunState::Running);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.config)
      WriteMoveConfig(c.name, std::string(c.name) == "Malformed"
                                  ? R"({"speed": "fast"})"
                                  : R"({"speed": 50, "isFollow": true, "isRandom": true, "moveX": [10, 0, -10]})");
    engine::LogCapture log;
    MoveByRandom& group = MakeGroup(c.name, c.decorations);
    std::vector<engine::Vec3> before;
    for (std::size_t i = 0; i < group.object().childCount(); ++i)
      before.push_back(group.object().child(i)->transform().localPosition());
    // Thirty steps rule out a message repeated on each step, since the error count must still be 1
    // afterwards.
    Step(30);
    EXPECT_TRUE(group.MoveList().empty());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(group.object().child(i)->transform().localPosition(), before[i]);
      EXPECT_FALSE(group.object().child(i)->activeSelf());
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1u);
  }
  engine::LogCapture log;
  MoveByRepeat& bare = MakeBackground("Bare", 100, true, false);
  Step(30);
  EXPECT_EQ(bare.OffSetX(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "MoveByRepeat on 'Bare': no SpriteRenderer"), 1u);
}

TEST_F(MoversTest, ADestroyedDecorationLeavesTheQueue) {
  WriteMoveConfig("Cloud", R"({"speed": 50, "isFollow": true, "isRandom": false, "moveX": [10, 0, -10]})");
  MoveByRandom& group = MakeGroup("Cloud", 3);
  SetRun(RunState::Running);
  Step(12);  // leader at -2, second moving at 8
  engine::SceneObject* c1 = group.object().child(1);
  engine::SceneObject* c2 = group.object().child(2);
  world_.Destroy(*group.object().child(0));
  // Within this single step the queue drops the destroyed object, and the second, at 8, takes over
  // the lead and moves to 7.
  Step();
  ASSERT_EQ(group.MoveList().size(), 2u);
  EXPECT_EQ(group.MoveList()[0].get(), c1);
  EXPECT_EQ(X(c1), 7);  // moves on as the leader
  EXPECT_FALSE(group.IsTempMove());
  EXPECT_FALSE(c2->activeSelf());
  EXPECT_EQ(X(c2), 10);  // waits for the new leader to reach 0
  // Seven steps take c1 from 7 to 0, where the ordinary hand-over switches on c2; c2 itself has
  // not moved yet.
  Step(7);
  EXPECT_EQ(X(c1), 0);
  EXPECT_TRUE(c2->activeSelf());
  EXPECT_EQ(X(c2), 10);
}

TEST_F(MoversTest, ABarrierMoverPostsProgressOnlyWithAnEndPosition) {
  ProgressRecorder progress;
  MoveByBarrier& mover = MakeBarrierMover(5);  // 0.1 per step
  SetRun(RunState::Running);
  Step(5);
  EXPECT_NEAR(X(&mover.object()), -0.5f, 1e-5);
  EXPECT_TRUE(progress.seen.empty());
  // The level track's build tells it the end position by message.
  EXPECT_EQ(mover.object().SendMessage("SetEndPosX", 50.0f), 1);
  EXPECT_EQ(mover.EndPosX(), 50);
  Step(2);
  ASSERT_EQ(progress.seen.size(), 2u);
  // Progress is the distance covered divided by the end position, and it includes the 0.5 units
  // covered before the end was set: the first post is 0.6 / 50 = 0.012.
  EXPECT_NEAR(progress.seen[0], 0.6f / 50, 1e-6);
  EXPECT_NEAR(progress.seen[1], 0.7f / 50, 1e-6);
  SetRun(RunState::Held);
  Step(3);
  EXPECT_EQ(progress.seen.size(), 2u);
  // An end position of 0 switches the posts off again, which also keeps it from becoming a
  // divisor.
  mover.SetEndPosX(0);
  SetRun(RunState::Running);
  Step(3);
  EXPECT_EQ(progress.seen.size(), 2u);
}

TEST_F(MoversTest, TheFieldTemplateScrollsItsScenery) {
  engine::SceneObject* layer = world_.Instantiate("Prefabs/Field/SceneBgLayer");
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(layer->GetComponent<SceneBgLayer>(), nullptr);
  auto* cloud = layer->Find("Cloud")->GetComponent<MoveByRandom>();
  auto* background = layer->Find("Background")->GetComponent<MoveByRepeat>();
  auto* street = layer->Find("Street")->GetComponent<MoveByBarrier>();
  ASSERT_TRUE(cloud && background && street);
  EXPECT_EQ(street->moveSpeed, 3);
  EXPECT_EQ(background->speed, 2);
  ASSERT_NE(cloud->Config(), nullptr);
  SetRun(RunState::Running);
  Step();
  // No config is written here, so the fixture's own values apply, and the queue is built during
  // the first step, before the leader's move of 1.5 * 0.02 = 0.03.
  ASSERT_EQ(cloud->MoveList().size(), 3u);
  engine::SceneObject* leader = layer->Find("Cloud/Cloud0");
  EXPECT_TRUE(leader->activeSelf());
  EXPECT_NEAR(X(leader), 10 - 0.03f, 1e-5);
  EXPECT_GE(Y(leader), 1);
  EXPECT_LE(Y(leader), 3);
  EXPECT_FALSE(layer->Find("Cloud/Cloud1")->activeSelf());
  EXPECT_NEAR(background->OffSetX(), 0.002f, 1e-7);
  EXPECT_NEAR(X(&street->object()), -0.06f, 1e-6);
}

}  // namespace
}  // namespace Orvane::MoversTests
