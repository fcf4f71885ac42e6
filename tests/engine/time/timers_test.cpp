/*
 * Runs a real engine::World frame by frame and checks in which frame timer callbacks run and what
 * their handles report meanwhile. The fixture owns the world and borrows its scheduler; one
 * parameterized suite varies delay, time scale and frame length, the other the place in the frame
 * where the timer is scheduled. The remaining tests cover cancelling, changes made from inside
 * callbacks, handle lifetime, exceptions and the order against the world's delayed calls. Time
 * moves only when a test runs a frame, so expected frame numbers are counted from the moment of
 * scheduling.
 */
#include "engine/time/timers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"

namespace {

// At time scale 1 a delay of 0.5 is due after 30 of these frames.
constexpr float kFrame = 1.0f / 60.0f;

class TimerSchedulerTest : public ::testing::Test {
 protected:
  engine::World world;
  // Initialized from `world`, so it has to stay declared after it: members are built in
  // declaration order.
  engine::TimerScheduler& timers = world.System<engine::TimerScheduler>();

  // Runs frames until `done` or `limit` frames have run; the number run.
  template <class F>
  int FramesUntil(F done, int limit = 10000) {
    int n = 0;
    // `done` is asked before each frame, so a condition that already holds runs none. Reaching the
    // limit is not reported as a failure; callers assert on the outcome themselves.
    while (!done() && n < limit) {
      world.Frame(kFrame);
      ++n;
    }
    return n;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
};

struct DueCase {
  const char* name;
  float delay;
  float timeScale;
  int frames;  // the frame (counted from scheduling) in which the callback runs
  float frameSeconds = kFrame;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of the struct's bytes.
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class TimerDueTest : public TimerSchedulerTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(TimerDueTest, RunsOnceInItsFrameWhileDurationFallsByScaledFrameTime) {
  const DueCase& c = GetParam();
  world.time().timeScale = c.timeScale;
  engine::TimerHandle h;
  std::vector<std::uint64_t> ranAt;
  // Storing the frame number on each run lets one vector answer both how often and when the
  // callback ran.
  timers.In(c.delay, [&] { ranAt.push_back(world.time().frameCount); }, h);
  const std::uint64_t start = world.time().frameCount;
  EXPECT_TRUE(h.Active());
  // A negative delay reads as zero from the start, not as a negative remainder.
  EXPECT_FLOAT_EQ(h.Duration(), std::max(c.delay, 0.0f));

  // Stops one frame short of the due one. With `frames` at 1, as in the Zero and Negative cases,
  // the body is skipped and the frame below is the first to run.
  for (int f = 1; f < c.frames; ++f) {
    world.Frame(c.frameSeconds);
    ASSERT_TRUE(h.Active()) << "frame " << f;
    // At time scale 0.1 and f = 150 this expects 0.5 - 150 / 60 * 0.1 = 0.25. The tolerance
    // absorbs the rounding that builds up over many float subtractions.
    EXPECT_NEAR(h.Duration(), c.delay - f * c.frameSeconds * c.timeScale, 1e-4) << "frame " << f;
  }
  EXPECT_TRUE(ranAt.empty());
  world.Frame(c.frameSeconds);
  ASSERT_EQ(ranAt.size(), 1u);
  EXPECT_EQ(ranAt[0], start + static_cast<std::uint64_t>(c.frames));
  EXPECT_FALSE(h.Active());
  EXPECT_EQ(h.Duration(), 0.0f);
  // Further frames would expose a timer that repeats or an event left in the list.
  Frames(30);
  EXPECT_EQ(ranAt.size(), 1u);
  EXPECT_EQ(timers.Count(), 0u);
}

// The frame count is delay / (frame time * time scale): 0.5 s takes 30 frames at scale 1, 300 at
// 0.1 and 15 at 2. Zero and negative delays still wait for one frame. FiftyHertz expects frame 50
// although the sum falls short, so a tiny remainder has to count as due.
INSTANTIATE_TEST_SUITE_P(Delays, TimerDueTest,
                         ::testing::Values(DueCase{"HalfSecond", 0.5f, 1, 30}, DueCase{"OneSecond", 1, 1, 60},
                                           DueCase{"ThreeSeconds", 3, 1, 180}, DueCase{"Zero", 0, 1, 1},
                                           DueCase{"Negative", -2, 1, 1}, DueCase{"TenthTimeScale", 0.5f, 0.1f, 300},
                                           DueCase{"DoubleTimeScale", 0.5f, 2, 15},
                                           // 0.02f lies below 0.02: fifty frames sum to just under 1
                                           DueCase{"FiftyHertz", 1, 1, 50, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where in a frame a timer is scheduled; it counts from the end of that frame either way.
enum class Where { BetweenFrames, FirstFrameHook, FixedStep, PerFrameHook, TimerCallback, DelayedCall, Routine };

struct WhereCase {
  const char* name;
  Where where;
};

void PrintTo(const WhereCase& c, std::ostream* os) { *os << c.name; }

// Calls `schedule` from the engine hook that `where` selects; for the other values the hooks do
// nothing and the test calls Schedule by another route.
class Scheduling : public engine::Component {
 public:
  Where where = Where::BetweenFrames;
  std::function<void()> schedule;  // runs once, from the hook `where` names
  void Schedule() {
    // The member is emptied before the call, so hooks that fire in every frame find nothing the
    // second time, and the function being run stays alive in the local.
    if (auto s = std::exchange(schedule, nullptr)) s();
  }

 protected:
  void OnStart() override {
    if (where == Where::FirstFrameHook) Schedule();
  }
  void OnFixedStep() override {
    if (where == Where::FixedStep) Schedule();
  }
  void OnUpdate() override {
    if (where == Where::PerFrameHook) Schedule();
  }
};

// The reference is kept in the coroutine across the wait, so the component must still exist when
// the routine resumes.
engine::Routine ScheduleNextFrame(Scheduling& s) {
  co_await engine::WaitSeconds{0};
  s.Schedule();
}

class TimerStartTest : public TimerSchedulerTest, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(TimerStartTest, ATimerRunsItsDelayAfterTheFrameItWasScheduledIn) {
  // Invoke names its method by string, so the DelayedCall case needs this registration first.
  world.types().Register<Scheduling>("Scheduling").Method("Schedule", &Scheduling::Schedule);
  // Moves the frame count off zero, which lets 0 in `scheduledIn` and `ranIn` mean "not yet".
  Frames(3);
  Scheduling& s = world.CreateObject("s").AddComponent<Scheduling>();
  // Set after AddComponent has returned, so the FirstFrameHook case relies on OnStart coming
  // later, within a frame.
  s.where = GetParam().where;
  std::uint64_t scheduledIn = 0, ranIn = 0;
  double scheduledAt = 0, ranAt = 0;
  engine::TimerHandle h;
  s.schedule = [&] {
    scheduledIn = world.time().frameCount;
    scheduledAt = world.time().time;
    timers.In(
        0.5f,
        [&] {
          ranIn = world.time().frameCount;
          ranAt = world.time().time;
        },
        h);
    EXPECT_FLOAT_EQ(h.Duration(), 0.5f);
  };
  // The values left to `default` need no action here: their hooks call Schedule once frames run.
  switch (s.where) {
    case Where::BetweenFrames: s.Schedule(); break;
    case Where::TimerCallback: timers.In(0, [&] { s.Schedule(); }); break;
    case Where::DelayedCall: s.Invoke("Schedule", 0); break;
    case Where::Routine: s.StartRoutine(ScheduleNextFrame(s)); break;
    default: break;
  }
  // Room for the 30 frames of the delay plus a late start. If the timer never runs, the loop ends
  // at 120 and the assertions below report it.
  FramesUntil([&] { return ranIn != 0; }, 120);
  ASSERT_NE(scheduledIn, 0u);
  ASSERT_NE(ranIn, 0u);
  EXPECT_EQ(ranIn - scheduledIn, 30u);
  EXPECT_NEAR(ranAt - scheduledAt, 0.5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Where, TimerStartTest,
    ::testing::Values(WhereCase{"BetweenFrames", Where::BetweenFrames},
                      WhereCase{"FirstFrameHook", Where::FirstFrameHook}, WhereCase{"FixedStep", Where::FixedStep},
                      WhereCase{"PerFrameHook", Where::PerFrameHook}, WhereCase{"TimerCallback", Where::TimerCallback},
                      WhereCase{"DelayedCall", Where::DelayedCall}, WhereCase{"Routine", Where::Routine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerSchedulerTest, UnboundHandleIsInactive) {
  engine::TimerHandle h;
  EXPECT_FALSE(h.Active());
  EXPECT_EQ(h.Duration(), 0.0f);
  EXPECT_EQ(h.Event(), nullptr);
  h.Cancel();
  EXPECT_FALSE(h.Active());
}

TEST_F(TimerSchedulerTest, CancelStopsTheCallAndUnbinds) {
  struct Way {
    const char* name;
    void (*cancel)(engine::TimerHandle&);
  };
  // The lambdas capture nothing, which is what lets them convert to plain function pointers.
  const Way ways[] = {
      {"handle", [](engine::TimerHandle& h) { h.Cancel(); }},
      {"event", [](engine::TimerHandle& h) { h.Event()->Cancel(); }},
      {"event destroyed", [](engine::TimerHandle& h) { h.Event()->Destroy(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    engine::TimerHandle h;
    int runs = 0;
    timers.In(0.1f, [&] { ++runs; }, h);
    // The event is due in the sixth frame, so it is cancelled partway through its delay.
    Frames(2);
    way.cancel(h);
    EXPECT_FALSE(h.Active());
    EXPECT_EQ(h.Duration(), 0.0f);
    // The count drops before another frame runs, even where the cancelled event's callback is
    // still held for the next pass.
    EXPECT_EQ(timers.Count(), 0u);
    Frames(30);
    EXPECT_EQ(runs, 0);
  }
}

TEST_F(TimerSchedulerTest, ScalingTimeToZeroHoldsPendingEvents) {
  engine::TimerHandle h;
  int runs = 0;
  timers.In(0.1f, [&] { ++runs; }, h);
  world.time().timeScale = 0;
  Frames(100);
  EXPECT_EQ(runs, 0);
  EXPECT_FLOAT_EQ(h.Duration(), 0.1f);
  world.time().timeScale = 1;
  // The whole 0.1 s is still outstanding after the hold, and six frames of 1/60 s cover it.
  Frames(6);
  EXPECT_EQ(runs, 1);
}

TEST_F(TimerSchedulerTest, DestroyReleasesTheCallbackAtOnceCancelOnTheNextPass) {
  auto token = std::make_shared<int>(0);
  engine::TimerHandle cancelled, destroyed;
  timers.In(1, [token] {}, cancelled);
  timers.In(1, [token] {}, destroyed);
  // One reference is the test's own and each callback holds one, so the count shows which
  // callbacks still exist.
  EXPECT_EQ(token.use_count(), 3);

  destroyed.Event()->Destroy();
  EXPECT_EQ(token.use_count(), 2);
  cancelled.Event()->Cancel();
  EXPECT_EQ(token.use_count(), 2);  // held until the scheduler's next pass
  world.Frame(kFrame);
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TimerSchedulerTest, CancelAllAndDestroyAllStopEveryEvent) {
  struct Case {
    const char* name;
    void (*stop)(engine::TimerScheduler&);
    long heldAfterStop;  // references to the token right after stopping (1: all released)
  };
  // After CancelAll three callbacks and the test itself hold the token, hence 4; after DestroyAll
  // only the test does.
  const Case cases[] = {
      {"CancelAll", [](engine::TimerScheduler& t) { t.CancelAll(); }, 4},
      {"DestroyAll", [](engine::TimerScheduler& t) { t.DestroyAll(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto token = std::make_shared<int>(0);
    engine::TimerHandle a, b;
    int runs = 0;
    timers.In(0.5f, [&runs, token] { ++runs; }, a);
    timers.In(0, [&runs, token] { ++runs; }, b);
    // Scheduled without a handle: stopping all events has to reach this one too.
    timers.In(2, [&runs, token] { ++runs; });
    EXPECT_EQ(timers.Count(), 3u);
    c.stop(timers);
    EXPECT_EQ(timers.Count(), 0u);
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(token.use_count(), c.heldAfterStop);
    // Three seconds, beyond the longest delay of 2. The first of these passes also frees what
    // CancelAll left held, so the count ends at 1 in both cases.
    Frames(180);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(token.use_count(), 1);
  }
}

TEST_F(TimerSchedulerTest, CallbackSeesItsHandleInactiveAndMayReuseIt) {
  engine::TimerHandle h;
  std::vector<std::pair<bool, float>> seen;
  std::vector<std::uint64_t> ranAt;
  // Captured by reference inside itself, so it must be a named std::function that outlives the
  // frames below.
  std::function<void()> again = [&] {
    // The handle is already unbound when the callback starts, which is what makes passing it to In
    // again possible.
    seen.emplace_back(h.Active(), h.Duration());
    ranAt.push_back(world.time().frameCount);
    if (ranAt.size() < 3) timers.In(0, again, h);  // re-armed: waits for the next frame
  };
  timers.In(0, again, h);
  // More frames than the three runs need, so a fourth run would show.
  Frames(10);
  ASSERT_EQ(ranAt.size(), 3u);
  EXPECT_EQ(ranAt[1], ranAt[0] + 1);
  EXPECT_EQ(ranAt[2], ranAt[1] + 1);
  for (auto [active, duration] : seen) {
    EXPECT_FALSE(active);
    EXPECT_EQ(duration, 0.0f);
  }
  EXPECT_FALSE(h.Active());
}

// The list holds early, a, b, c and later. One frame runs a, which removes early, b and c and adds
// d, then runs later, which clears the rest, so the log holds just two entries.
TEST_F(TimerSchedulerTest, CallbacksMayScheduleAndCancelDuringThePass) {
  std::vector<std::string> log;
  engine::TimerHandle a, b, c, d, later, early;
  auto mark = [&](std::string name) { log.push_back(name + "@" + std::to_string(world.time().frameCount)); };
  timers.In(10, [&] { mark("early"); }, early);  // before a in the list, not due
  timers.In(
      0,
      [&] {
        mark("a");
        c.Cancel();  // due in this pass, later in the list
        early.Cancel();  // earlier in the list, already lowered
        timers.In(0, [&] { mark("d"); }, d);  // scheduled during the pass: next frame
        b.Event()->Destroy();  // also due in this pass
      },
      a);
  timers.In(0, [&] { mark("b"); }, b);
  timers.In(0, [&] { mark("c"); }, c);
  timers.In(
      0,
      [&] {
        mark("later");
        timers.DestroyAll();  // from inside the pass: d, scheduled before, goes too
      },
      later);
  // The count read inside the coming frame is one higher than the count now.
  const std::uint64_t f = world.time().frameCount + 1;
  world.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a@" + std::to_string(f), "later@" + std::to_string(f)}));
  EXPECT_FALSE(d.Active());
  Frames(5);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(timers.Count(), 0u);
}

TEST_F(TimerSchedulerTest, EventScheduledDuringThePassRunsInTheNextFrame) {
  std::vector<std::uint64_t> ranAt;
  engine::TimerHandle first, second;
  timers.In(
      0,
      [&] {
        ranAt.push_back(world.time().frameCount);
        timers.In(0, [&] { ranAt.push_back(world.time().frameCount); }, second);
        // No time is left, yet the event is active. Waiting for the next frame keeps a callback
        // that re-arms itself with zero delay from looping within one pass.
        EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
        EXPECT_TRUE(second.Active());
      },
      first);
  Frames(3);
  ASSERT_EQ(ranAt.size(), 2u);
  EXPECT_EQ(ranAt[1], ranAt[0] + 1);
}

TEST_F(TimerSchedulerTest, SchedulingOnAnActiveHandleReplacesItsEvent) {
  engine::TimerHandle h;
  std::vector<int> ran;
  timers.In(0.1f, [&] { ran.push_back(1); }, h);
  timers.In(0.2f, [&] { ran.push_back(2); }, h);
  // Binding a handle that is in use drops its old event, so the 0.1 s callback never runs; 30
  // frames cover both due times.
  EXPECT_EQ(timers.Count(), 1u);
  EXPECT_FLOAT_EQ(h.Duration(), 0.2f);
  Frames(30);
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(TimerSchedulerTest, HandleDestroyedByItsOwnerLeavesTheEventRunning) {
  int runs = 0;
  auto h = std::make_unique<engine::TimerHandle>();
  timers.In(0.1f, [&] { ++runs; }, *h);
  // The handle refers to the event without owning it, so destroying it does not cancel.
  h.reset();
  Frames(10);
  EXPECT_EQ(runs, 1);

  // Destroyed by the event's own callback.
  auto own = std::make_unique<engine::TimerHandle>();
  // The handle's memory is gone before this callback returns, so the scheduler must not touch the
  // handle afterwards.
  timers.In(
      0,
      [&] {
        own.reset();
        ++runs;
      },
      *own);
  Frames(2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(own, nullptr);
}

// Uses its own World instead of the fixture, whose world would outlive the handle. The world goes
// with the event still pending, and the handle must notice that without reaching into freed
// memory.
TEST(TimerSchedulerLifetime, HandleOutlivingItsWorldReadsInactive) {
  engine::TimerHandle h;
  {
    engine::World world;
    world.System<engine::TimerScheduler>().In(5, [] {}, h);
    EXPECT_TRUE(h.Active());
  }
  EXPECT_FALSE(h.Active());
  EXPECT_EQ(h.Duration(), 0.0f);
  EXPECT_EQ(h.Event(), nullptr);
  h.Cancel();
}

TEST_F(TimerSchedulerTest, ThrowingCallbackIsLoggedAndThePassGoesOn) {
  engine::LogCapture capture;
  int runs = 0;
  // Scheduled first, so the second callback can run only if the pass survives the exception.
  timers.In(0, [] { throw std::runtime_error("boom"); });
  timers.In(0, [&] { ++runs; });
  world.Frame(kFrame);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(capture.Count(engine::LogLevel::Error, "boom"), 1u);
}

// Delayed calls by name share the late phase; the scheduler's events of a frame run first.
class Pinger : public engine::Component {
 public:
  void Ping() { order->push_back("invoke"); }
  // Owned by the test, which must set it before the first Ping.
  std::vector<std::string>* order = nullptr;
};

TEST_F(TimerSchedulerTest, RunsBeforeTheWorldsDelayedCalls) {
  world.types().Register<Pinger>("Pinger").Method("Ping", &Pinger::Ping);
  std::vector<std::string> order;
  Pinger& p = world.CreateObject("p").AddComponent<Pinger>();
  p.order = &order;
  // Invoked before the timer is scheduled, so "timer" coming first cannot be the result of
  // creation order. Both are due in the same frame, the thirtieth.
  p.Invoke("Ping", 0.5f);
  timers.In(0.5f, [&] { order.push_back("timer"); });
  FramesUntil([&] { return order.size() == 2; }, 60);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "invoke"}));
}

}  // namespace
