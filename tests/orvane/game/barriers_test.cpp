/*
 * Checks the single barrier types apart from a full level: gold, speed zones, the end marker, and
 * the moving and flying barriers. A test usually loads a barrier template into a TrackWorld, acts
 * on it by a direct call or by an attack event on the bus, advances time, and reads the
 * components, animator triggers and positions. Speed factor, gold count and run flags live in
 * GameManager, while attacks reach only barriers registered on the EventBus. Moving and flying
 * barriers must first be set going with SetBarrierMove, and they answer it differently: one starts
 * to slide, the other is merely armed for the next attack.
 */
#include "orvane/game/barriers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "orvane/core/event_bus.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "tests/orvane/game/track_support.h"

namespace {

using engine::SceneObject;
using Orvane::EventBus;
using Orvane::EventCMD;
using Orvane::GameManager;
using testsupport::TempAssets;
using tracktest::TrackWorld;

// Throws when the template cannot be created, so callers can work with a reference and a missing
// asset fails the test with its id.
SceneObject& Load(TrackWorld& tw, const std::string& id, SceneObject* parent = nullptr) {
  SceneObject* o = tw.world().Instantiate("Prefabs/BarrierSpine/" + id, parent);
  if (!o) throw std::runtime_error("no barrier template " + id);
  return *o;
}

// The collider a barrier's Trigger is called with. The named child must exist and carry a
// BoxCollider2D, because neither lookup is checked.
engine::Collider2D& Zone(SceneObject& barrier, const char* name) {
  return *barrier.Find(name)->GetComponent<engine::BoxCollider2D>();
}

// True announces the beginning of an attack and false its end. Barriers get it through their bus
// registration.
void PostAttack(bool isATK) { EventBus::Instance().Post(EventCMD::IS_BOSS_ATK, isATK); }

/// Writes "<name> on" / "<name> off" to a shared log each time its object's state flips.
class EnableLog : public engine::Component {
 public:
  explicit EnableLog(std::vector<std::string>& log) : log_(log) {}

 protected:
  void OnEnable() override { log_.push_back(object().name() + " on"); }
  void OnDisable() override { log_.push_back(object().name() + " off"); }

 private:
  // Not owned. It has to outlive the object this component sits on, since switching that object
  // off appends through it.
  std::vector<std::string>& log_;
};

// ---- gold --------------------------------------------------------------------------------

TEST(GoldBarrier, CountsOnceHidesItsIconAndPlaysItsAnimation) {
  TrackWorld tw;
  SceneObject& gold = Load(tw, "8000000");
  auto* barrier = gold.GetComponent<Orvane::BarrierByGold>();
  ASSERT_NE(barrier, nullptr);
  // Starting from 4 tells adding one from setting the count to 1.
  GameManager::Instance().SetLevelGetGoleNum(4);
  barrier->Trigger(Zone(gold, "GoldIcon"));
  EXPECT_EQ(GameManager::Instance().LevelGetGoleNum(), 5) << "exactly one more";
  EXPECT_FALSE(gold.Find("GoldIcon")->activeSelf()) << "cannot be collected twice";
  ASSERT_NE(barrier->Ani(), nullptr);
  EXPECT_TRUE(barrier->Ani()->GetTrigger("IsTrigger"));
  // The trigger stays set until the animator is next updated; this step lets it take the
  // transition.
  tw.Steps(1);
  EXPECT_EQ(barrier->Ani()->CurrentState(), "Collected");
}

// The overlay replaces the gold template with one that has no animator. Counting and hiding the
// icon must not depend on the animation, and its absence is not reported as an error.
TEST(GoldBarrier, WithoutAnAnimatorStillCounts) {
  TempAssets overlay;
  overlay.Write("Prefabs/BarrierSpine/8000000.prefab",
                R"({ "name": "8000000", "components": [ { "type": "BarrierByGold" } ],
      "children": [ { "name": "GoldIcon", "components": [ { "type": "BoxCollider2D", "isTrigger": true } ] } ] })");
  TrackWorld tw({overlay.root()});
  SceneObject& gold = Load(tw, "8000000");
  auto* barrier = gold.GetComponent<Orvane::BarrierByGold>();
  EXPECT_EQ(barrier->Ani(), nullptr);
  engine::LogCapture log;
  barrier->Trigger(Zone(gold, "GoldIcon"));
  EXPECT_EQ(GameManager::Instance().LevelGetGoleNum(), 1);
  EXPECT_FALSE(gold.Find("GoldIcon")->activeSelf());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// ---- speed -------------------------------------------------------------------------------

TEST(SpeedBarrier, SetsTheRunSpeedFactorUnlessItsChangeIsZero) {
  struct Case {
    float speedChange;
    float factorAfter;  // the factor was 0.8 before
  };
  // A change of 0 means no change and leaves 0.8 in place. Other values replace the factor and do
  // not scale it: 0.5 gives 0.5, where multiplying would give 0.4.
  const Case cases[] = {{0, 0.8f}, {0.5f, 0.5f}, {2, 2}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedChange);
    TrackWorld tw;
    SceneObject& zone = Load(tw, "1003");
    auto* barrier = zone.GetComponent<Orvane::BarrierBySpeed>();
    EXPECT_EQ(barrier->SpeedChange(), 0) << "not authored: set by the track";
    barrier->SetSpeedChange(c.speedChange);
    GameManager::Instance().SetMoveSpeed(0.8f);
    barrier->Trigger(Zone(zone, "ChangeSpeed"));
    EXPECT_FLOAT_EQ(GameManager::Instance().MoveSpeed(), c.factorAfter);
  }
}

// ---- end ---------------------------------------------------------------------------------

TEST(EndBarrier, ShowEndEffectRestartsBothEffectsEveryTime) {
  std::vector<std::string> log;  // outlives the world, whose teardown switches the effects off
  TrackWorld tw;
  SceneObject& end = Load(tw, "9001001");
  // The effects are still inactive when the loggers are added, so the first call below logs only
  // the switching on.
  end.Find("Spine/EndEffect")->AddComponent<EnableLog>(log);
  end.Find("Spine/RoleEndEffect")->AddComponent<EnableLog>(log);
  auto* barrier = end.GetComponent<Orvane::BarrierByEnd>();
  EXPECT_EQ(barrier->EndEffect(), end.Find("Spine/EndEffect"));
  EXPECT_EQ(barrier->RoleEndEffect(), end.Find("Spine/RoleEndEffect"));

  barrier->ShowEndEffect();
  EXPECT_EQ(log, (std::vector<std::string>{"EndEffect on", "RoleEndEffect on"}));
  log.clear();
  barrier->ShowEndEffect();
  // Switching on an object that is already active flips nothing, so a replay needs both effects
  // off first. The log shows both going off before either comes back on.
  EXPECT_EQ(log, (std::vector<std::string>{"EndEffect off", "RoleEndEffect off", "EndEffect on", "RoleEndEffect on"}));
  EXPECT_TRUE(barrier->EndEffect()->activeSelf());
  EXPECT_TRUE(barrier->RoleEndEffect()->activeSelf());
}

TEST(EndBarrier, WithoutEffectsDoesNothing) {
  TrackWorld tw;
  SceneObject& bare = tw.world().CreateObject("End");
  auto& barrier = bare.AddComponent<Orvane::BarrierByEnd>();
  barrier.ShowEndEffect();
  EXPECT_EQ(barrier.EndEffect(), nullptr);
}

// ---- moving ------------------------------------------------------------------------------

TEST(MovingBarrier, SlidesAtItsSpeedTimesTheFactorWhateverTheRunState) {
  struct Case {
    bool isStart, isMove;
    float factor;
    float dxPerStep;  // moveSpeed 2 in the template
  };
  // The template's speed 2 over a 0.02 s step gives 0.04 units, scaled by the factor alone. Ten
  // steps at factor 1 take the wall from 30 to 29.6, whatever isStart and isMove say.
  const Case cases[] = {
      {true, true, 1, -0.04f},    {true, false, 1, -0.04f},   // held by the player: keeps coming
      {false, false, 1, -0.04f},  // stopped run
      {true, true, 0.5f, -0.02f}, {true, true, 0, 0},         // the guide holds everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.isStart) + std::to_string(c.isMove) + " x" + std::to_string(c.factor));
    TrackWorld tw;
    SceneObject& track = tw.world().CreateObject("Track");
    SceneObject& wall = Load(tw, "1004", &track);
    wall.transform().SetLocalPosition({30, 0, 0});
    auto* barrier = wall.GetComponent<Orvane::BarrierByMove>();
    EXPECT_FLOAT_EQ(barrier->moveSpeed, 2);
    GameManager::Instance().SetMoveSpeed(c.factor);
    GameManager::isStart = c.isStart;
    GameManager::isMove = c.isMove;

    // Steps before SetBarrierMove show that neither the run flags nor a nonzero factor start the
    // slide.
    tw.Steps(5);
    EXPECT_EQ(wall.transform().localPosition().x, 30) << "idle until set going";
    barrier->SetBarrierMove();
    EXPECT_TRUE(barrier->IsTrigger());
    EXPECT_TRUE(barrier->BarrierAni()->GetTrigger("Move"));
    tw.Steps(10);
    EXPECT_NEAR(wall.transform().localPosition().x, 30 + 10 * c.dxPerStep, 1e-4);
  }
}

TEST(MovingBarrier, SetGoingOnceAndOnlyWithItsAnimator) {
  TrackWorld tw;
  SceneObject& wall = Load(tw, "1004");
  auto* barrier = wall.GetComponent<Orvane::BarrierByMove>();
  barrier->SetBarrierMove();
  tw.Steps(1);
  EXPECT_EQ(barrier->BarrierAni()->CurrentState(), "Move");
  // Once the transition has consumed the trigger, a trigger seen after the second call could only
  // have been fired by that call.
  EXPECT_FALSE(barrier->BarrierAni()->GetTrigger("Move")) << "taken by the transition";
  barrier->SetBarrierMove();
  EXPECT_FALSE(barrier->BarrierAni()->GetTrigger("Move")) << "a second call fires nothing";

  // Without a "Spine" child carrying the animator, SetBarrierMove leaves the barrier idle, so the
  // speed of 3 never takes effect.
  SceneObject& bare = tw.world().CreateObject("Bare");
  auto& plain = bare.AddComponent<Orvane::BarrierByMove>();
  plain.moveSpeed = 3;
  plain.SetBarrierMove();
  EXPECT_FALSE(plain.IsTrigger()) << "no \"Spine\" animator: not set going";
  tw.Steps(3);
  EXPECT_EQ(bare.transform().localPosition().x, 0);
}

TEST(MovingBarrier, SlidesRelativeToTheScrollingTrack) {
  TrackWorld tw;
  Orvane::BarrierLayer& layer = tw.MakeTrack();
  layer.UpdateLayer();
  SceneObject* wall = layer.BarrierObjList()[4].get();  // 1004 at 55
  ASSERT_EQ(wall->name(), "1004");
  wall->GetComponent<Orvane::BarrierByMove>()->SetBarrierMove();
  TrackWorld::SetRunning(true);
  tw.Steps(10);
  // Ten steps move the track by 10 * 0.1 = 1 and the wall within it by 10 * 0.04 = 0.4. The wall's
  // local x is 54.6, and its world x is 54.6 - 1 = 53.6.
  EXPECT_NEAR(layer.transform().localPosition().x, -1.0f, 1e-4);
  EXPECT_NEAR(wall->transform().localPosition().x, 55 - 0.4f, 1e-4);
  EXPECT_NEAR(wall->transform().position().x, 55 - 1.4f, 1e-4) << "both speeds add up on screen";
}

// ---- flying ------------------------------------------------------------------------------

class FlyingBarrier : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, not in the order written here: the
  // world first, then the barrier loaded into it, then its component and the weak reference.
  // Moving a declaration would use a member before it exists.
  FlyingBarrier() : kite_(Load(tw_, "1005")), fly_(*kite_.GetComponent<Orvane::BarrierByFly>()) {}

  // The flight lifts the "Spine" child and leaves the root where it is, so height is read from the
  // child.
  float SpineY() { return kite_.Find("Spine")->transform().localPosition().y; }
  // Must be asked before kite_ or fly_ is used once a flight may have ended, because those plain
  // references do not notice that the object is gone.
  bool Alive() { return static_cast<bool>(ref_); }

  TrackWorld tw_;
  SceneObject& kite_;
  Orvane::BarrierByFly& fly_;
  engine::Ref<SceneObject> ref_ = kite_.ref();
};

TEST_F(FlyingBarrier, IgnoresAttacksUntilArmedAndAttackEnds) {
  PostAttack(true);
  EXPECT_FALSE(fly_.Effect()->activeSelf()) << "start zone never left";
  EXPECT_FALSE(fly_.IsInvoking("StartMove"));

  fly_.SetBarrierMove();
  EXPECT_TRUE(fly_.IsTrigger());
  EXPECT_FALSE(fly_.BarrierAni()->GetTrigger("Move")) << "arming plays nothing";
  PostAttack(false);
  EXPECT_FALSE(fly_.Effect()->activeSelf()) << "an attack's end does nothing";
  EXPECT_FALSE(fly_.IsInvoking("StartMove"));

  // Sets all conditions under which a moving barrier would slide, so staying at 0 shows that the
  // armed flag does not start the inherited slide.
  GameManager::Instance().SetMoveSpeed(1);
  TrackWorld::SetRunning(true);
  tw_.Steps(20);
  EXPECT_EQ(kite_.transform().localPosition().x, 0) << "a flying barrier never slides";
  EXPECT_EQ(SpineY(), 0);
}

TEST_F(FlyingBarrier, FliesOffWhenAnAttackBeginsAndIsGone10_25SecondsLater) {
  fly_.SetBarrierMove();
  PostAttack(true);
  EXPECT_TRUE(fly_.BarrierAni()->GetTrigger("Move"));
  EXPECT_TRUE(fly_.Effect()->activeSelf());
  EXPECT_TRUE(fly_.IsInvoking("StartMove"));

  tw_.world().RunFor(0.2);
  EXPECT_EQ(SpineY(), 0) << "the flight waits 0.25 s";
  tw_.world().RunFor(1.0);
  EXPECT_GT(SpineY(), 5) << "an exponential ease-out rises fast";
  // The flight has run 9.95 of its 10 s. With the usual exponential ease-out about 2^-9.95, or
  // 0.001, of the height is left, at most 0.02 for 19, which is why a tolerance of 0.03 is enough
  // to recognise a whole number.
  tw_.world().RunFor(9.0);  // 10.2 s after the attack began
  ASSERT_TRUE(Alive());
  const float y = SpineY();
  EXPECT_NEAR(y, std::round(y), 0.03f) << "close to a whole height";
  EXPECT_GE(std::round(y), 10);
  EXPECT_LE(std::round(y), 19);
  EXPECT_EQ(kite_.Find("Spine")->transform().localPosition().x, 0);
  tw_.world().RunFor(0.1);
  EXPECT_FALSE(Alive()) << "destroyed when its flight ends";
  EXPECT_FALSE(EventBus::Instance().IsRegister<Orvane::BarrierByFly>());
}

TEST_F(FlyingBarrier, FlightHeightIsAWholeNumberFrom10To19) {
  std::set<int> heights;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    TrackWorld tw;
    tw.world().random().Seed(seed);
    SceneObject& kite = Load(tw, "1005");
    // Called directly, so there is no attack and no 0.25 s wait, and the flight ends after exactly
    // 10 s. The run stops one sixtieth of a second short of that, because the end destroys the
    // barrier and its height could no longer be read.
    kite.GetComponent<Orvane::BarrierByFly>()->StartMove();
    tw.world().RunFor(10.0 - 1.0 / 60);
    const float y = kite.Find("Spine")->transform().localPosition().y;
    heights.insert(static_cast<int>(std::lround(y)));
    EXPECT_NEAR(y, std::round(y), 0.02f) << seed;
  }
  EXPECT_GE(*heights.begin(), 10);
  EXPECT_LE(*heights.rbegin(), 19);
  // The range alone would also accept a constant height; more than four different values over 40
  // seeds show that it depends on the random source.
  EXPECT_GT(heights.size(), 4u) << "drawn, not fixed";
}

TEST_F(FlyingBarrier, ASecondAttackFliesAgainButTheFirstFlightEndsIt) {
  fly_.SetBarrierMove();
  PostAttack(true);
  tw_.world().RunFor(5.0);
  // Clears the trigger of the first attack, so the one found below must come from the second.
  fly_.BarrierAni()->ResetTrigger("Move");
  PostAttack(true);
  EXPECT_TRUE(fly_.BarrierAni()->GetTrigger("Move")) << "the animation fires again";
  EXPECT_TRUE(fly_.IsInvoking("StartMove"));
  // The first flight ends at 0.25 + 10 = 10.25 s and the second would end at 15.25 s. Alive at
  // 10.2 s and gone at 10.3 s fits only the first.
  tw_.world().RunFor(5.2);  // 10.2 s after the first attack
  EXPECT_TRUE(Alive());
  tw_.world().RunFor(0.1);
  EXPECT_FALSE(Alive()) << "the first flight's end, not the second's";
}

TEST_F(FlyingBarrier, DisabledMidFlightStopsWhereItIsAndLeavesTheBus) {
  fly_.SetBarrierMove();
  EXPECT_TRUE(EventBus::Instance().IsRegister<Orvane::BarrierByFly>());
  PostAttack(true);
  tw_.world().RunFor(2.0);
  PostAttack(true);  // a second flight under way too
  // The second flight begins 0.25 s after its attack, so half a second later both are lifting the
  // same child.
  tw_.world().RunFor(0.5);
  kite_.SetActive(false);
  const float stoppedAt = SpineY();
  EXPECT_GT(stoppedAt, 1);
  EXPECT_FALSE(EventBus::Instance().IsRegister<Orvane::BarrierByFly>());

  // The flights had 7.75 and 9.75 s left when they were stopped, so 12 s would have completed
  // either one and destroyed the barrier.
  tw_.world().RunFor(12.0);
  ASSERT_TRUE(Alive()) << "a killed flight does not complete";
  EXPECT_EQ(SpineY(), stoppedAt) << "every flight was killed";
  PostAttack(true);
  EXPECT_FALSE(fly_.IsInvoking("StartMove")) << "off the bus";
}

TEST_F(FlyingBarrier, DisabledBeforeItsFlightStartsNeverFlies) {
  fly_.SetBarrierMove();
  PostAttack(true);
  // At 0.1 s the call to StartMove is still waiting for its 0.25 s. Disabling must cancel it, not
  // merely delay it, so enabling the barrier again does not start a flight. The 11 s that follow
  // would cover a whole one.
  tw_.world().RunFor(0.1);
  kite_.SetActive(false);
  tw_.world().RunFor(1.0);
  kite_.SetActive(true);
  tw_.world().RunFor(11.0);
  ASSERT_TRUE(Alive());
  EXPECT_EQ(SpineY(), 0);
  EXPECT_TRUE(EventBus::Instance().IsRegister<Orvane::BarrierByFly>()) << "back on the bus";
}

TEST_F(FlyingBarrier, WithoutSpineTheFlightIsReportedAndSkipped) {
  SceneObject& bare = tw_.world().CreateObject("Bare");
  auto& kite = bare.AddComponent<Orvane::BarrierByFly>();
  engine::LogCapture log;
  kite.StartMove();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Spine"), 1u);
  // Longer than a full flight. The barrier is destroyed by the end of its flight, so one that
  // never took off has to remain.
  tw_.world().RunFor(11.0);
  EXPECT_FALSE(bare.destroyPending());
}

TEST(BarrierTypes, FlyingBarrierInheritsTheMovingFields) {
  TempAssets overlay;
  overlay.Write("Prefabs/BarrierSpine/1099.prefab",
                R"({ "name": "1099", "components": [ { "type": "BarrierByFly", "moveSpeed": 3 } ] })");
  TrackWorld tw({overlay.root()});
  SceneObject& kite = Load(tw, "1099");
  EXPECT_FLOAT_EQ(kite.GetComponent<Orvane::BarrierByFly>()->moveSpeed, 3);
  // The template has no animator, and the moving barrier's own SetBarrierMove refuses to start
  // without one. IsTrigger being true therefore shows that the call by name reached the flying
  // version.
  EXPECT_EQ(tw.world().CallMethod(kite, "SetBarrierMove", {}), 1);
  EXPECT_TRUE(kite.GetComponent<Orvane::BarrierByFly>()->IsTrigger()) << "the override, reached by name";
}

}  // namespace
