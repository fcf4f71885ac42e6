/*
 * Drives TimerManager through a World one frame at a time and checks in which frame delayed calls,
 * count-downs and repeating calls arrive. The engine's TimerScheduler runs the timers down, while
 * the manager's own per-frame pass reads what is left of each count-down and reports it as text.
 * Within a frame the manager's pass comes first, then the Driver's steps, then the scheduler. A
 * count-down started by a step is therefore seen by the manager in the next frame at the earliest,
 * and the expected frame numbers rest on that order.
 */
#include "orvane/core/timer_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/time/timers.h"
#include "orvane/register.h"

namespace {

using Orvane::TimerManager;

// Sixty frames make a second, so a delay of 0.5 is 30 frames and one of 2 is 120.
constexpr float kFrame = 1.0f / 60.0f;

// Runs queued steps inside a frame's per-frame hooks, as game code calls the service. It is
// made after the manager, so its steps run after the manager's count-down pass of the frame, as
// they do for every gameplay component and panel.
class Driver : public engine::Component {
 public:
  std::vector<std::function<void()>> steps;

 protected:
  void OnUpdate() override {
    // The list is taken out before it is run, so a step may queue another one without changing the
    // vector being walked; that one waits for the next frame. The clear() puts the moved-from
    // vector into a known empty state.
    auto now = std::move(steps);
    steps.clear();
    for (auto& s : now) s();
  }
};

// The text of one callback and the frame it came in. Equality compares both, so an expected value
// pins the moment as well as the text.
struct Text {
  std::string text;
  std::uint64_t frame;
  friend bool operator==(const Text&, const Text&) = default;
};

class TimerManagerTest : public ::testing::Test {
 protected:
  TimerManagerTest() {
    Orvane::RegisterTypes(world.types());
    TimerManager::Instance();
    driver = &world.CreateObject("Driver").AddComponent<Driver>();
  }

  std::uint64_t frame() const { return world.time().frameCount; }
  TimerManager& timers() { return TimerManager::Instance(); }

  /// Runs `step` in the next frame's per-frame hooks; returns that frame's number.
  std::uint64_t InFrame(std::function<void()> step) {
    // The step runs before this function returns, so it may capture the calling test's locals by
    // reference.
    driver->steps.push_back(std::move(step));
    world.Frame(kFrame);
    return frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  /// A count-down callback that records every text with its frame.
  TimerManager::ArgCallback Record(std::vector<Text>& out) {
    // The callback keeps a reference to the vector, which must therefore outlive the count-down
    // that calls it.
    return [this, &out](std::string t) { out.push_back({std::move(t), frame()}); };
  }
  static std::vector<std::string> Texts(const std::vector<Text>& in) {
    std::vector<std::string> out;
    for (const Text& t : in) out.push_back(t.text);
    return out;
  }

  engine::World world;
  Driver* driver = nullptr;
};

// ---- delayed calls ---------------------------------------------------------------------

TEST_F(TimerManagerTest, TwoCallsOfOneTagBothRunAtTheirOwnTimes) {
  std::vector<std::pair<char, std::uint64_t>> ran;
  const std::uint64_t a = InFrame([&] { timers().VPInvoke(1, "Tag", [&] { ran.emplace_back('a', frame()); }); });
  Frames(29);
  // The 29 frames and this one put the second call 30 frames after the first, which is then still
  // pending, so the tag needs a second handle.
  const std::uint64_t b = InFrame([&] { timers().VPInvoke(1, "Tag", [&] { ran.emplace_back('b', frame()); }); });
  EXPECT_EQ(timers().tagHandles.at("Tag").size(), 2u);
  Frames(120);
  ASSERT_EQ(ran.size(), 2u);
  // A second of game time after the frame of each call: sixty frames, although each call was
  // made before that frame's timer pass.
  EXPECT_EQ(ran[0], std::make_pair('a', a + 60));
  EXPECT_EQ(ran[1], std::make_pair('b', b + 60));

  // Idle handles are reused: a third call takes the first one again.
  TimerManager::Handle first = timers().tagHandles.at("Tag")[0];
  InFrame([&] { timers().VPInvoke(1, "Tag", [] {}); });
  // Both earlier calls have run, so the new one took over an idle handle and the list did not
  // grow.
  EXPECT_EQ(timers().tagHandles.at("Tag").size(), 2u);
  EXPECT_TRUE(first->Active());
}

TEST_F(TimerManagerTest, CancelCountdownReachesPendingCallsBehindIdleHandles) {
  int runs = 0;
  // Different amounts tell the two calls apart. After ten frames only the 0.1 second call, due
  // after about six, has run. Its idle handle stands first in the list, and cancelling has to look
  // past it to reach the 2 second call.
  InFrame([&] {
    timers().VPInvoke(0.1f, "Tag", [&] { ++runs; });
    timers().VPInvoke(2, "Tag", [&] { runs += 10; });
  });
  Frames(10);
  ASSERT_EQ(runs, 1);
  ASSERT_FALSE(timers().tagHandles.at("Tag")[0]->Active());
  InFrame([&] { timers().CancelCountdown("Tag"); });
  Frames(180);
  EXPECT_EQ(runs, 1);
}

TEST_F(TimerManagerTest, CancelCountdownCancelsEveryPendingCallOfTheTag) {
  int runs = 0, other = 0;
  InFrame([&] {
    timers().VPInvoke(1, "Tag", [&] { ++runs; });
    timers().VPInvoke(2, "Tag", [&] { ++runs; });
    timers().VPInvoke(1, "Other", [&] { ++other; });
  });
  // Copied first, because cancelling removes the tag's entry, and the handles are still to be
  // asked for their state afterwards.
  std::vector<TimerManager::Handle> handles = timers().tagHandles.at("Tag");
  InFrame([&] { timers().CancelCountdown("Tag"); });
  EXPECT_FALSE(timers().tagHandles.contains("Tag"));
  for (auto& h : handles) EXPECT_FALSE(h->Active());
  Frames(180);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(other, 1);
}

TEST_F(TimerManagerTest, CancelCountdownOfAnUnknownTagChangesNothing) {
  int runs = 0;
  InFrame([&] { timers().VPInvoke(0.5f, "Tag", [&] { ++runs; }); });
  // A copy of the whole map, so that the comparison would also notice an entry added for the
  // unknown tag.
  const auto before = timers().tagHandles;
  InFrame([&] { timers().CancelCountdown("Never used"); });
  EXPECT_EQ(timers().tagHandles, before);
  Frames(60);
  EXPECT_EQ(runs, 1);
}

TEST_F(TimerManagerTest, TagUsedAgainAfterCancellingStartsANewHandleList) {
  int runs = 0;
  InFrame([&] {
    timers().VPInvoke(1, "Tag", [&] { ++runs; });
    timers().VPInvoke(1, "Tag", [&] { ++runs; });
  });
  // Keeps the first two handles for comparison, since the tag's list is dropped by the cancel and
  // a new one is begun.
  std::vector<TimerManager::Handle> old = timers().tagHandles.at("Tag");
  InFrame([&] {
    timers().CancelCountdown("Tag");
    timers().VPInvoke(0.5f, "Tag", [&] { runs += 10; });
  });
  const auto& fresh = timers().tagHandles.at("Tag");
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_NE(fresh[0], old[0]);
  EXPECT_NE(fresh[0], old[1]);
  Frames(120);
  // Just the 10 of the call made after cancelling; each cancelled call would have added 1.
  EXPECT_EQ(runs, 10);
}

TEST_F(TimerManagerTest, CallbackMayCancelItsOwnTagAndScheduleAgain) {
  std::vector<std::uint64_t> ran;
  // Refers to itself by reference, so it has to stay in scope until its last run.
  std::function<void()> step = [&] {
    ran.push_back(frame());
    timers().CancelCountdown("Loop");  // its own handle is already idle: nothing to stop
    if (ran.size() < 3) timers().VPInvoke(0.5f, "Loop", step);
  };
  InFrame([&] { timers().VPInvoke(0.5f, "Loop", step); });
  // Three runs half a second apart need 90 frames; the rest would show a fourth run if there were
  // one.
  Frames(200);
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1] - ran[0], 30u);
  EXPECT_EQ(ran[2] - ran[1], 30u);
}

TEST_F(TimerManagerTest, WithoutACallbackNothingIsScheduledAndNoTaskAdded) {
  struct Case {
    const char* name;
    std::function<void(TimerManager&)> call;
  };
  const Case cases[] = {
      {"VPInvoke", [](TimerManager& t) { t.VPInvoke(1, "Empty", nullptr); }},
      {"CountdownTimer", [](TimerManager& t) { t.CountdownTimer(1, "Empty", nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InFrame([&] { c.call(timers()); });
    EXPECT_EQ(world.System<engine::TimerScheduler>().Count(), 0u);
    EXPECT_TRUE(timers().m_TaskList.empty());
    ASSERT_TRUE(timers().tagHandles.contains("Empty"));  // the handle is still chosen
    // The second case finds the idle handle left by the first and reuses it, so the list holds one
    // handle in both.
    EXPECT_EQ(timers().tagHandles.at("Empty").size(), 1u);
    EXPECT_FALSE(timers().tagHandles.at("Empty")[0]->Active());
  }
}

// ---- count-downs -----------------------------------------------------------------------

struct CountdownCase {
  const char* name;
  float seconds;
  std::vector<std::string> texts;
};

void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }

class CountdownTest : public TimerManagerTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, CallsOncePerWholeSecondEndingWithZero) {
  const CountdownCase& c = GetParam();
  engine::LogCapture log;
  std::vector<Text> got;
  const std::uint64_t start = InFrame([&] { timers().CountdownTimer(c.seconds, "Count", Record(got)); });
  // The extra half second gives the timer time to finish and would show a text that came after
  // "0".
  Frames(static_cast<int>(c.seconds * 60) + 30);
  EXPECT_EQ(Texts(got), c.texts);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().frame, start + 1);  // the first pass after starting
  // Strictly rising frames mean that no two texts arrive in the same pass.
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i].frame, got[i - 1].frame);
  EXPECT_TRUE(timers().m_TaskList.empty());
  EXPECT_TRUE(timers().m_TaskCurTime.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Countdown finished: Count"), 1u);
}

// The text is the time left with its fraction cut off: 2.5 gives 2, 1, 0, and anything below 1
// gives just 0. Six starts with "5", because by the first pass after the start slightly less than
// 6 seconds are left.
INSTANTIATE_TEST_SUITE_P(Seconds, CountdownTest,
                         ::testing::Values(CountdownCase{"Six", 6, {"5", "4", "3", "2", "1", "0"}},
                                           CountdownCase{"TwoAndAHalf", 2.5f, {"2", "1", "0"}},
                                           CountdownCase{"Half", 0.5f, {"0"}}, CountdownCase{"AlmostOne", 0.99f, {"0"}},
                                           CountdownCase{"Zero", 0, {"0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerManagerTest, SixSecondCountdownStepsEverySecondAndEndsBeforeTheTimer) {
  engine::LogCapture log;
  std::vector<Text> got;
  std::uint64_t finished = 0;
  const std::uint64_t start = InFrame([&] { timers().CountdownTimer(6, "Count", Record(got)); });
  bool droppedAtZero = false;
  // The frame limit ends the loop if the line is never logged; it is expected after 360 frames,
  // well within 400.
  while (!log.Contains("Countdown finished") && frame() < start + 400) {
    const std::size_t before = got.size();
    world.Frame(kFrame);
    if (got.size() == 6 && before == 5)  // the frame of "0": dropped there, its timer still runs
      droppedAtZero = timers().m_TaskList.empty() && timers().tagHandles.at("Count")[0]->Active();
    if (log.Contains("Countdown finished") && !finished) finished = frame();
  }
  EXPECT_TRUE(droppedAtZero);
  ASSERT_EQ(got.size(), 6u);
  // "N" arrives in the first pass with less than N+1 seconds left: a second apart, give or take
  // the frame that float rounding of the summed frame times moves a boundary by.
  for (std::size_t i = 1; i < got.size(); ++i) {
    EXPECT_GE(got[i].frame - got[i - 1].frame, 59u) << i;
    EXPECT_LE(got[i].frame - got[i - 1].frame, 61u) << i;
  }
  EXPECT_EQ(finished, start + 360);
  // Anything under one second already reads "0", so the last text comes well before the timer
  // itself runs out.
  EXPECT_LT(got.back().frame, finished);
}

// A count-down started before the manager's pass of the same frame (here from a first-frame
// hook) is visited in that frame, before the scheduler has lowered it: it first reads the full
// time.
class StartsCountdown : public engine::Component {
 public:
  std::function<void()> onStart;

 protected:
  void OnStart() override { onStart(); }
};

TEST_F(TimerManagerTest, CountdownStartedBeforeTheManagersPassFirstReadsTheFullTime) {
  std::vector<Text> got;
  // The panel is made in this frame, but its OnStart runs in the next one, which is why onStart
  // can still be assigned after AddComponent. There it comes ahead of the manager's pass, so "6"
  // arrives in made + 1 and "5" in made + 2, once the scheduler has lowered the time.
  const std::uint64_t made = InFrame([&] {
    world.CreateObject("Panel").AddComponent<StartsCountdown>().onStart = [&] {
      timers().CountdownTimer(6, "CancelShowDownTime", Record(got));
    };
  });
  Frames(400);
  EXPECT_EQ(Texts(got), (std::vector<std::string>{"6", "5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(got.front().frame, made + 1);
  EXPECT_EQ(got[1].frame, made + 2);
}

TEST_F(TimerManagerTest, CountdownCancelledWhileShowingThreeGetsOneMoreZero) {
  engine::LogCapture log;
  std::vector<Text> got;
  InFrame([&] { timers().CountdownTimer(6, "CancelShowDownTime", Record(got)); });
  while (got.empty() || got.back().text != "3") world.Frame(kFrame);
  Frames(10);
  // Cancelling stops the timer but sends nothing itself. The next pass finds no time left, passes
  // on a last "0" and drops the task, so the texts jump from 3 to 0 and no finish line is logged.
  const std::uint64_t cancelled = InFrame([&] { timers().CancelCountdown("CancelShowDownTime"); });
  ASSERT_EQ(got.back().text, "3");
  Frames(400);
  EXPECT_EQ(Texts(got), (std::vector<std::string>{"5", "4", "3", "0"}));
  EXPECT_EQ(got.back().frame, cancelled + 1);
  EXPECT_TRUE(timers().m_TaskList.empty());
  EXPECT_FALSE(log.Contains("Countdown finished"));
}

// A pass reaches the tasks up to the index carried in task_Iterator and then sets it to the last
// index of the list. It starts at 0, so the first pass reaches A alone, and B gets its first text
// one frame later.
TEST_F(TimerManagerTest, FirstPassVisitsOnlyIndexZero) {
  std::vector<Text> a, b;
  const std::uint64_t start = InFrame([&] {
    timers().CountdownTimer(3, "A", Record(a));
    timers().CountdownTimer(3, "B", Record(b));
  });
  world.Frame(kFrame);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], (Text{"2", start + 1}));
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(timers().task_Iterator, 1);
  world.Frame(kFrame);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], (Text{"2", start + 2}));
  EXPECT_EQ(a.size(), 1u);  // unchanged text: no call
}

TEST_F(TimerManagerTest, CountdownAddedAboveTheCarriedIndexWaitsOneMoreFrame) {
  std::vector<Text> a, b;
  const std::uint64_t startA = InFrame([&] { timers().CountdownTimer(4, "A", Record(a)); });
  Frames(3);
  EXPECT_EQ(timers().task_Iterator, 0);  // reset to the last index of a one-task pass
  // B goes in at index 1 while the carried index is 0. The pass in startB + 1 therefore misses it
  // but raises the index, and the pass in startB + 2 delivers its first text.
  const std::uint64_t startB = InFrame([&] { timers().CountdownTimer(2, "B", Record(b)); });
  world.Frame(kFrame);
  EXPECT_TRUE(b.empty()) << "index 1 lies above the carried index 0";
  world.Frame(kFrame);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], (Text{"1", startB + 2}));
  EXPECT_EQ(a.front(), (Text{"3", startA + 1}));
  Frames(300);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"3", "2", "1", "0"}));
  EXPECT_EQ(Texts(b), (std::vector<std::string>{"1", "0"}));
}

TEST_F(TimerManagerTest, CountdownCallbackMayStartAnotherCountdown) {
  std::vector<Text> first, second;
  InFrame([&] {
    timers().CountdownTimer(1.5f, "First", [&](std::string t) {
      first.push_back({t, frame()});
      // Starts the second count-down from inside the manager's pass, in the very frame in which
      // the first one's task is dropped, so the list changes while it is being worked through.
      if (t == "0") timers().CountdownTimer(1.5f, "Second", Record(second));
    });
  });
  Frames(300);
  EXPECT_EQ(Texts(first), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Texts(second), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(timers().m_TaskList.empty());
}

// ---- repeating calls and cancelling everything -----------------------------------------

TEST_F(TimerManagerTest, InvokeRepeatCallsTheLastCallbackUntilCancelled) {
  std::vector<std::pair<char, std::uint64_t>> ran;
  const std::uint64_t start =
      InFrame([&] { timers().InvokeRepeat(0.5f, 0.25f, [&] { ran.emplace_back('a', frame()); }); });
  Frames(60);  // one second after the start
  // The first argument is the delay and the second the interval: 30 frames, then 15 each, give
  // runs at start + 30, 45 and 60. The next one, at 75, lies outside these frames.
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[0].second, start + 30);
  EXPECT_EQ(ran[1].second, start + 45);
  EXPECT_EQ(ran[2].second, start + 60);
  EXPECT_TRUE(timers().IsInvoking("CallBackFunc"));

  // A second schedule: both repeat, and both call the callback stored last.
  ran.clear();
  InFrame([&] { timers().InvokeRepeat(0.1f, 1, [&] { ran.emplace_back('b', frame()); }); });
  Frames(60);
  ASSERT_FALSE(ran.empty());
  for (auto& r : ran) EXPECT_EQ(r.first, 'b');
  // The new schedule starts in start + 61. Up to start + 121 the old one runs at 75, 90, 105 and
  // 120, and the new one at 67 only, as its next run would be at 127.
  EXPECT_EQ(ran.size(), 4u + 1u);  // in these 61 frames the first schedule runs four times, the new one once

  // One call ends both schedules, as the unchanged count after two more seconds shows.
  InFrame([&] { timers().CanceInvokeRepeat(); });
  EXPECT_FALSE(timers().IsInvoking("CallBackFunc"));
  const std::size_t stopped = ran.size();
  Frames(120);
  EXPECT_EQ(ran.size(), stopped);
}

TEST_F(TimerManagerTest, CancelAllStopsEveryCallAndEndsCountdownsOnTheNextPass) {
  engine::LogCapture log;
  int runs = 0;
  std::vector<Text> got;
  InFrame([&] {
    timers().VPInvoke(1, "A", [&] { ++runs; });
    timers().VPInvoke(2, "B", [&] { ++runs; });
    timers().CountdownTimer(6, "Count", Record(got));
  });
  // Lets the count-down deliver its first text, "5", before everything is cancelled.
  Frames(2);
  const std::uint64_t cancelled = InFrame([] { TimerManager::CancelAll(); });
  // Checked before another frame runs, so the timers were removed by the call itself and not by a
  // later pass.
  EXPECT_EQ(world.System<engine::TimerScheduler>().Count(), 0u);
  EXPECT_EQ(timers().tagHandles.size(), 3u);  // kept as they are
  Frames(400);
  EXPECT_EQ(runs, 0);
  // The count-down ends as it does when its own tag is cancelled: one "0" in the next pass and no
  // finish line. The 400 frames go well past the due times of both delayed calls.
  EXPECT_EQ(Texts(got), (std::vector<std::string>{"5", "0"}));
  EXPECT_EQ(got.back().frame, cancelled + 1);
  EXPECT_TRUE(timers().m_TaskList.empty());
  EXPECT_FALSE(log.Contains("Countdown finished"));
}

}  // namespace
