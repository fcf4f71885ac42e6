// Game time: fixed steps, delayed calls and routines all follow the time scale; routines and
// delayed calls never outlive their component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"
#include "tests/engine/scene/probe.h"

namespace enginetest {
namespace {

using engine::Routine;
using engine::SceneObject;
using engine::WaitSeconds;
using engine::World;

constexpr float kFrame = 1.0f / 60.0f;

class Counter : public engine::Component {
 public:
  int fixedSteps = 0;
  int pings = 0;
  std::vector<double> stamps;  // game time at each routine step
  void Ping() { ++pings; }
  void Boom() { throw std::runtime_error("bad call"); }

 protected:
  void OnFixedStep() override { ++fixedSteps; }
};

Routine Ticks(Counter& c, int n, double wait) {
  for (int i = 0; i < n; ++i) {
    c.stamps.push_back(c.world().time().time);
    co_await WaitSeconds{wait};
  }
  c.stamps.push_back(-1);  // finished
}

class TimeTest : public ::testing::Test {
 protected:
  TimeTest() {
    world.types().Register<Counter>("Counter").Method("Ping", &Counter::Ping).Method("Boom", &Counter::Boom);
    RegisterProbe(world.types());
  }
  Counter& MakeCounter(const std::string& name = "c") { return world.CreateObject(name).AddComponent<Counter>(); }
  Journal journal;  // outlives the world, whose teardown still reports hooks
  World world;
};

TEST_F(TimeTest, TimeScaleSlowsFixedStepsDelaysAndRoutinesAlike) {
  struct Case {
    float scale;
    int expectedSteps;   // over one real second
    bool delayFired;     // Invoke("Ping", 0.5)
    std::size_t routineSteps;  // a routine stepping every 0.3 game seconds
  };
  for (const Case& c : {Case{1.0f, 50, true, 4}, Case{0.1f, 5, false, 1}, Case{0.0f, 0, false, 1}}) {
    SCOPED_TRACE(c.scale);
    World w;
    w.types().Register<Counter>("Counter").Method("Ping", &Counter::Ping);
    Counter& counter = w.CreateObject("c").AddComponent<Counter>();
    w.time().timeScale = c.scale;
    counter.Invoke("Ping", 0.5f);
    counter.StartRoutine(Ticks(counter, 100, 0.3));
    for (int i = 0; i < 60; ++i) w.Frame(kFrame);
    EXPECT_EQ(counter.fixedSteps, c.expectedSteps);
    EXPECT_EQ(counter.pings > 0, c.delayFired);
    EXPECT_EQ(counter.stamps.size(), c.routineSteps);
    EXPECT_NEAR(w.time().unscaledTime, 1.0, 1e-4);
    EXPECT_NEAR(w.time().time, c.scale * 1.0, 1e-4);
  }
}

TEST_F(TimeTest, FixedStepsFollowTheAccumulatorAndCapLongFrames) {
  Counter& c = MakeCounter();
  world.Frame(0.05f);  // two steps, 0.01 carried
  EXPECT_EQ(c.fixedSteps, 2);
  world.Frame(0.01f);  // the carried 0.01 completes a step
  EXPECT_EQ(c.fixedSteps, 3);
  world.Frame(10.0f);  // a stall is cut to what the most steps of one frame cover
  EXPECT_EQ(c.fixedSteps, 3 + engine::Time::kMaxStepsPerFrame);
  world.Frame(0.0f);
  EXPECT_EQ(c.fixedSteps, 3 + engine::Time::kMaxStepsPerFrame);
}

struct HitchCase {
  const char* name;
  std::vector<float> frames;  // real seconds of each frame
  float timeScale;
};

// One fixed step moves a unit per game second; a routine, a delayed call and the game clock
// keep their own count. After a frame longer than the fixed steps can cover, all of them have
// lost the same time.
TEST_F(TimeTest, AHitchAdvancesEveryClockByWhatTheFixedStepsCover) {
  const std::vector<float> sixty(60, kFrame);
  auto with = [&](std::vector<float> v, float hitch) {
    v.insert(v.begin() + 30, hitch);
    return v;
  };
  const std::vector<HitchCase> cases = {
      {"ordinary frames", sixty, 1},
      {"exactly the cap", with(sixty, engine::Time::kMaxFrameTime), 1},
      {"just above the cap", with(sixty, 0.17f), 1},
      {"a two-second stall", with(sixty, 2.0f), 1},
      {"a stall at double speed", with(sixty, 1.0f), 2},
      {"a stall in slow motion", with(sixty, 1.0f), 0.1f},
  };
  for (const HitchCase& hc : cases) {
    SCOPED_TRACE(hc.name);
    World w;
    w.types().Register<Counter>("Counter").Method("Ping", &Counter::Ping);
    w.time().timeScale = hc.timeScale;
    Counter& c = w.CreateObject("c").AddComponent<Counter>();
    c.StartRoutine(Ticks(c, 1000, 0));  // stamps the game time once a frame
    c.InvokeRepeating("Ping", 0, 0.1f);
    double real = 0, game = 0;
    for (float f : hc.frames) {
      w.Frame(f);
      real += f;
      game += std::min(f * hc.timeScale, engine::Time::kMaxFrameTime);
      EXPECT_LE(w.time().deltaTime, engine::Time::kMaxFrameTime);
    }
    EXPECT_NEAR(w.time().unscaledTime, real, 1e-4);  // real time is not cut
    EXPECT_NEAR(w.time().time, game, 1e-4);
    // The fixed steps cover the game time up to less than one step.
    const double stepped = c.fixedSteps * static_cast<double>(engine::Time::kFixedStep);
    EXPECT_LE(stepped, w.time().time + 1e-6);
    EXPECT_GT(stepped, w.time().time - engine::Time::kFixedStep);
    EXPECT_NEAR(c.stamps.back(), w.time().time, 1e-9);
    EXPECT_EQ(c.pings, static_cast<int>(std::floor(w.time().time / 0.1 + 1e-6)) + 1);
  }
}

TEST_F(TimeTest, RoutineRunsAtOnceToItsFirstWaitThenOnGameTime) {
  Counter& c = MakeCounter();
  c.StartRoutine(Ticks(c, 3, 0.5));
  ASSERT_EQ(c.stamps.size(), 1u);  // first step ran inside StartRoutine
  world.RunFor(0.45, kFrame);
  EXPECT_EQ(c.stamps.size(), 1u);
  world.RunFor(0.05, kFrame);
  ASSERT_EQ(c.stamps.size(), 2u);
  EXPECT_NEAR(c.stamps[1], 0.5, kFrame + 1e-6);
  world.RunFor(2.0, kFrame);
  ASSERT_EQ(c.stamps.size(), 4u);
  EXPECT_EQ(c.stamps.back(), -1);
}

struct StopCase {
  const char* name;
  std::function<void(World&, Counter&, engine::RoutineHandle&)> stop;
  bool resumesAfterReactivation;  // a stopped routine never comes back
};

TEST_F(TimeTest, RoutineStopsWithDeactivationDestructionOrItsHandle) {
  const std::vector<StopCase> cases = {
      {"object deactivated", [](World&, Counter& c, engine::RoutineHandle&) { c.object().SetActive(false); }, false},
      {"parent deactivated", [](World&, Counter& c, engine::RoutineHandle&) { c.object().parent()->SetActive(false); },
       false},
      {"object destroyed", [](World& w, Counter& c, engine::RoutineHandle&) { w.Destroy(c.object()); }, false},
      {"cancelled by its handle", [](World&, Counter&, engine::RoutineHandle& h) { h.Cancel(); }, false},
      {"stop all", [](World&, Counter& c, engine::RoutineHandle&) { c.StopAllRoutines(); }, false},
  };
  for (const StopCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    World w;
    SceneObject& parent = w.CreateObject("parent");
    Counter& c = w.CreateObject("c", &parent).AddComponent<Counter>();
    engine::RoutineHandle handle = c.StartRoutine(Ticks(c, 10, 0.1));
    w.RunFor(0.25, kFrame);
    const std::size_t before = c.stamps.size();
    ASSERT_GE(before, 3u);
    EXPECT_TRUE(handle.Active());
    engine::Ref<Counter> ref = c.refAs<Counter>();
    sc.stop(w, c, handle);
    w.RunFor(0.5, kFrame);
    EXPECT_FALSE(handle.Active());
    handle.Cancel();  // again: nothing
    if (!ref) continue;  // destroyed: the routine's frame went with it (ASan checks the rest)
    EXPECT_EQ(c.stamps.size(), before);
    parent.SetActive(true);
    c.object().SetActive(true);
    w.RunFor(0.5, kFrame);
    EXPECT_EQ(c.stamps.size(), before);
  }
}

TEST(RoutineHandleTest, AHandleOutlivingItsWorldReadsInactiveAndCancelsNothing) {
  engine::RoutineHandle handle;
  EXPECT_FALSE(handle.Active());
  handle.Cancel();  // an empty handle: nothing
  {
    World w;
    Counter& c = w.CreateObject("c").AddComponent<Counter>();
    handle = c.StartRoutine(Ticks(c, 100, 0.1));
    EXPECT_TRUE(handle.Active());
  }
  EXPECT_FALSE(handle.Active());
  handle.Cancel();  // ASan: the scheduler is gone and is not touched
}

Routine DeactivateSelf(Counter& c) {
  c.stamps.push_back(1);
  co_await WaitSeconds{0.1};
  c.object().SetActive(false);  // stops this very routine
  c.stamps.push_back(2);
  co_await WaitSeconds{0.1};
  c.stamps.push_back(3);
}

TEST_F(TimeTest, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Counter& c = MakeCounter();
  c.StartRoutine(DeactivateSelf(c));
  world.RunFor(1.0, kFrame);
  EXPECT_EQ(c.stamps, (std::vector<double>{1, 2}));
}

TEST_F(TimeTest, RoutineOnInactiveObjectDoesNotStart) {
  engine::LogCapture log;
  Counter& c = MakeCounter();
  c.object().SetActive(false);
  EXPECT_FALSE(c.StartRoutine(Ticks(c, 3, 0.1)).Active());
  EXPECT_TRUE(c.stamps.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Routine not started"), 1u);
}

Routine Throws(Counter& c) {
  c.stamps.push_back(1);
  co_await WaitSeconds{0.1};
  throw std::runtime_error("routine broke");
}

TEST_F(TimeTest, ExceptionInRoutineIsLoggedAndEndsOnlyThatRoutine) {
  engine::LogCapture log;
  Counter& c = MakeCounter();
  c.StartRoutine(Throws(c));
  c.StartRoutine(Ticks(c, 5, 0.1));
  world.RunFor(1.0, kFrame);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "routine broke"), 1u);
  EXPECT_EQ(c.stamps.back(), -1);
}

// A local of a routine whose destructor runs arbitrary code when the routine's frame goes.
struct OnRelease {
  std::function<void()> run;
  ~OnRelease() {
    if (run) run();
  }
};

Routine HoldsUntilReleased(std::function<void()> onRelease, bool endsAfterFirstWait) {
  OnRelease guard{std::move(onRelease)};
  co_await WaitSeconds{0.05};
  if (endsAfterFirstWait) co_return;
  co_await WaitSeconds{100};
}

struct ReleaseCase {
  const char* name;
  bool endsByItself;
  std::function<void(World&, Counter&, engine::RoutineHandle&)> stop;  // none: the World is destroyed
};

// Whatever ends a routine destroys its frame; the frame's destructors may start and stop other
// routines (moving the World's list of them) and create and destroy objects, while the routines
// are being walked.
TEST_F(TimeTest, CodeRunByARoutinesFrameDestructorsIsSafeWhereverTheRoutineEnds) {
  const std::vector<ReleaseCase> cases = {
      {"cancelled by its handle", false, [](World&, Counter&, engine::RoutineHandle& h) { h.Cancel(); }},
      {"stop all", false, [](World&, Counter& c, engine::RoutineHandle&) { c.StopAllRoutines(); }},
      {"object deactivated", false, [](World&, Counter& c, engine::RoutineHandle&) { c.object().SetActive(false); }},
      {"object destroyed", false, [](World& w, Counter& c, engine::RoutineHandle&) { w.Destroy(c.object()); }},
      {"component destroyed", false, [](World& w, Counter& c, engine::RoutineHandle&) { w.Destroy(c); }},
      {"ended by itself", true, [](World&, Counter&, engine::RoutineHandle&) {}},
      {"world destroyed", false, nullptr},
  };
  for (const ReleaseCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    int released = 0;
    {
      World w;
      Counter& c = w.CreateObject("c").AddComponent<Counter>();
      Counter& bystander = w.CreateObject("bystander").AddComponent<Counter>();
      engine::RoutineHandle other = bystander.StartRoutine(Ticks(bystander, 1000, 0.01));
      std::size_t started = 0, bystanderSteps = 0;
      engine::RoutineHandle handle = c.StartRoutine(HoldsUntilReleased(
          [&, other]() mutable {
            ++released;
            // Enough new routines to move the list, on an object made for them (during the
            // World's teardown every other object is on its way out).
            Counter& fresh = w.CreateObject("fresh").AddComponent<Counter>();
            for (int i = 0; i < 64; ++i)
              if (fresh.StartRoutine(Ticks(fresh, 3, 0.1)).Active()) ++started;
            other.Cancel();
            bystanderSteps = bystander.stamps.size();
            w.Destroy(fresh.object());
          },
          rc.endsByItself));
      w.RunFor(0.2, kFrame);
      if (rc.stop) {
        rc.stop(w, c, handle);
        w.RunFor(0.5, kFrame);
        EXPECT_EQ(released, 1);
        EXPECT_EQ(started, 64u);
        EXPECT_GT(bystanderSteps, 0u);
        EXPECT_EQ(bystander.stamps.size(), bystanderSteps);  // the release stopped it
      }
    }
    EXPECT_EQ(released, 1);
  }
}

TEST_F(TimeTest, DelayedCallsFireOnTimeRepeatCancelAndDieWithTheirComponent) {
  Counter& once = MakeCounter("once");
  Counter& repeat = MakeCounter("repeat");
  Counter& cancelled = MakeCounter("cancelled");
  Counter& doomed = MakeCounter("doomed");
  once.Invoke("Ping", 0.5f);
  repeat.InvokeRepeating("Ping", 0.1f, 0.2f);
  cancelled.Invoke("Ping", 0.5f);
  doomed.Invoke("Ping", 0.5f);
  EXPECT_TRUE(cancelled.IsInvoking("Ping"));
  cancelled.CancelInvoke("Ping");
  EXPECT_FALSE(cancelled.IsInvoking("Ping"));
  world.RunFor(0.45, kFrame);
  EXPECT_EQ(once.pings, 0);
  world.Destroy(doomed.object());
  world.RunFor(0.1, kFrame);
  EXPECT_EQ(once.pings, 1);
  world.RunFor(0.46, kFrame);  // repeat fired at 0.1, 0.3, 0.5, 0.7, 0.9 (within a frame)
  EXPECT_EQ(repeat.pings, 5);
  EXPECT_EQ(once.pings, 1);
  EXPECT_EQ(cancelled.pings, 0);
  repeat.CancelInvoke();
  world.RunFor(1.0, kFrame);
  EXPECT_EQ(repeat.pings, 5);
}

// A delay of a whole number of frames runs in that frame, whichever mechanism times it: a timer,
// a delayed call, a repeating one, a routine's wait, RunFor. Frame times are floats, and 0.02f
// lies below 0.02: fifty of them sum to just under a second, and the shortfall grows with the
// delay, so the rule has to hold for long delays too.
TEST_F(TimeTest, EveryDueTimeFallsOnTheSameFrameAtFiftySixtyAndNinetyHertz) {
  class Stamps : public engine::Component {
   public:
    std::vector<std::uint64_t> pings;
    void Ping() { pings.push_back(world().time().frameCount); }
  };
  for (const int hertz : {50, 60, 90}) {
    const float frame = 1.0f / static_cast<float>(hertz);
    for (const float delay : {0.5f, 1.0f, 3.0f, 60.0f}) {
      SCOPED_TRACE(std::to_string(hertz) + " Hz, delay " + std::to_string(delay));
      World w;
      w.types().Register<Stamps>("Stamps").Method("Ping", &Stamps::Ping);
      Stamps& calls = w.CreateObject("calls").AddComponent<Stamps>();
      Stamps& repeats = w.CreateObject("repeats").AddComponent<Stamps>();
      w.Frame(frame);  // everything is scheduled in frame 1 and counts from its end
      const std::uint64_t start = w.time().frameCount;
      const auto due = start + static_cast<std::uint64_t>(std::lround(delay * static_cast<float>(hertz)));
      std::uint64_t timerAt = 0, routineAt = 0;
      engine::TimerHandle handle;
      w.System<engine::TimerScheduler>().In(delay, [&] { timerAt = w.time().frameCount; }, handle);
      calls.Invoke("Ping", delay);
      repeats.InvokeRepeating("Ping", delay, delay);
      calls.StartRoutine([](World& in, float wait, std::uint64_t& at) -> Routine {
        co_await WaitSeconds{wait};
        at = in.time().frameCount;
      }(w, delay, routineAt));
      w.RunFor(delay, frame);
      EXPECT_EQ(w.time().frameCount, due) << "RunFor";
      w.RunFor(delay, frame);
      EXPECT_EQ(timerAt, due) << "timer";
      EXPECT_EQ(routineAt, due) << "routine";
      EXPECT_EQ(calls.pings, (std::vector<std::uint64_t>{due})) << "delayed call";
      EXPECT_EQ(repeats.pings, (std::vector<std::uint64_t>{due, 2 * due - start})) << "repeating call";
    }
  }
}

struct UnrunnableCase {
  const char* name;
  const char* method;
  bool repeating;
  engine::LogLevel level;
  const char* line;
};

// Probe::Take takes an int, which a delayed call never passes.
TEST_F(TimeTest, DelayedCallThatCannotRunIsReportedOnceAndDropped) {
  const std::vector<UnrunnableCase> cases = {
      {"unknown method", "Nope", false, engine::LogLevel::Error, "'Probe' on 'c' has no method 'Nope'"},
      {"unknown method, repeating", "Nope", true, engine::LogLevel::Error, "'Probe' on 'c' has no method 'Nope'"},
      {"method taking a value", "Take", false, engine::LogLevel::Warning,
       "Delayed call of 'Take' on 'Probe' on 'c' does not run: the method takes a value (int)"},
      {"method taking a value, repeating", "Take", true, engine::LogLevel::Warning,
       "Delayed call of 'Take' on 'Probe' on 'c' does not run: the method takes a value (int)"},
  };
  for (const UnrunnableCase& uc : cases) {
    SCOPED_TRACE(uc.name);
    engine::LogCapture log;
    Journal j;
    Probe& p = world.CreateObject("c").AddComponent<Probe>();
    p.journal = &j;
    if (uc.repeating)
      p.InvokeRepeating(uc.method, 0, 0.1f);
    else
      p.Invoke(uc.method, 0);
    world.RunFor(1.0, kFrame);
    EXPECT_EQ(log.Count(uc.level, uc.line), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(p.IsInvoking(uc.method));
    EXPECT_TRUE(std::none_of(j.begin(), j.end(), [](const std::string& l) { return l.find("Take") != l.npos; }));
    world.Destroy(p.object());
    world.Frame(kFrame);
  }
}

struct ConversionCase {
  const char* name;
  const char* method;
  engine::Value value;
  int delivered;
  Journal heard;
  const char* warning;  // nullptr: none
};

TEST_F(TimeTest, MessageValueThatDoesNotConvertIsNotDeliveredAndSaysSo) {
  const std::vector<ConversionCase> cases = {
      {"int to int", "Take", 7, 1, {"o:Take7"}, nullptr},
      {"float to int", "Take", 2.5f, 1, {"o:Take2"}, nullptr},
      {"negative float to int", "Take", -2.5f, 1, {"o:Take-2"}, nullptr},
      {"float beyond the int range",
       "Take",
       3e9f,
       0,
       {},
       "Message 'Take' for 'o' (Probe) not delivered: a float does not convert to int"},
      {"float below the int range",
       "Take",
       -3e9f,
       0,
       {},
       "Message 'Take' for 'o' (Probe) not delivered: a float does not convert to int"},
      {"string to int",
       "Take",
       std::string("7"),
       0,
       {},
       "Message 'Take' for 'o' (Probe) not delivered: a string does not convert to int"},
      {"bool to int",
       "Take",
       true,
       0,
       {},
       "Message 'Take' for 'o' (Probe) not delivered: a bool does not convert to int"},
      {"nothing to int",
       "Take",
       {},
       0,
       {},
       "Message 'Take' for 'o' (Probe) not delivered: no value does not convert to int"},
      {"anything to no parameter", "Ping", std::string("x"), 1, {"o:Ping"}, nullptr},
  };
  SceneObject& o = world.CreateObject("o");
  o.AddComponent<Probe>().journal = &journal;
  for (const ConversionCase& cc : cases) {
    SCOPED_TRACE(cc.name);
    engine::LogCapture log;
    journal.clear();
    EXPECT_EQ(o.SendMessage(cc.method, cc.value), cc.delivered);
    EXPECT_EQ(journal, cc.heard);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), cc.warning ? 1u : 0u);
    if (cc.warning) {
      EXPECT_TRUE(log.Contains(cc.warning));
    }
  }

  // A host message (always text) for a method that takes an int: the component answers the
  // name, so only the conversion is reported.
  engine::LogCapture log;
  world.inbox().Post({"o", "Take", "7"});
  world.Frame(kFrame);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "not delivered: a string does not convert to int"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has no receiver"), 0u);
}

TEST_F(TimeTest, ExceptionInACallByNameIsLoggedWithTheMethodAndObject) {
  engine::LogCapture log;
  Counter& c = MakeCounter("caller");
  c.Invoke("Boom", 0);
  c.Invoke("Ping", 0);
  world.Frame(kFrame);
  EXPECT_EQ(c.object().SendMessage("Boom"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Exception in Boom of 'caller' (Counter): bad call"), 2u);
  EXPECT_EQ(c.pings, 1);  // the next call still ran
}

TEST_F(TimeTest, MessagesReachEveryAnsweringComponent) {
  Journal& j = journal;
  SceneObject& o = world.CreateObject("o");
  o.AddComponent<Probe>().journal = &j;
  o.AddComponent<Counter>();  // answers Ping too
  o.AddComponent<Probe>().journal = &j;
  world.CreateObject("other").AddComponent<Probe>().journal = &j;
  j.clear();
  EXPECT_EQ(o.SendMessage("Ping"), 3);
  EXPECT_EQ(o.SendMessage("Take", 7), 2);
  EXPECT_EQ(o.SendMessage("Unknown", 1), 0);
  EXPECT_EQ(j, (Journal{"o:Ping", "o:Ping", "o:Take7", "o:Take7"}));
  EXPECT_EQ(o.GetComponent<Counter>()->pings, 1);
}

class Receiver : public engine::Component {
 public:
  std::vector<std::string> got;
  void OnHostReply(std::string text) { got.push_back(std::move(text)); }
};

TEST_F(TimeTest, InboxDeliversMessagesFromOtherThreadsOnTheMainThread) {
  world.types().Register<Receiver>("Receiver").Method("OnHostReply", &Receiver::OnHostReply);
  Receiver& r = world.CreateObject("SDK").AddComponent<Receiver>();
  std::thread t([&] {
    for (int i = 0; i < 3; ++i) world.inbox().Post({"SDK", "OnHostReply", "reply" + std::to_string(i)});
    world.inbox().Post({"Missing", "OnHostReply", "lost"});
  });
  t.join();
  EXPECT_TRUE(r.got.empty());  // nothing until the frame's message phase
  engine::LogCapture log;
  world.Frame(kFrame);
  EXPECT_EQ(r.got, (std::vector<std::string>{"reply0", "reply1", "reply2"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Missing'"), 1u);
}

}  // namespace
}  // namespace enginetest
