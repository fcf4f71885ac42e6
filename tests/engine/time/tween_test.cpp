/*
 * Steps tweens by running whole frames of an engine::World and checks the values they write, the
 * frame they complete in and what their handles report. A tween reads its start value through a
 * getter at its first step, writes through a setter in each frame and calls its completion after
 * the end value is written. The tests also cover cancelling and starting tweens from inside
 * callbacks, binding to objects that get destroyed, exceptions, and the reuse of ended tweens'
 * records. Most build their own world, and tweens move only while its frames run.
 */
#include "engine/time/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace {

using engine::Ease;
using engine::TweenHandle;
using engine::Tweens;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Frame(kFrame);
}

// Keeps the tweened value inside a component, so that destroying the component takes the value's
// memory with it.
struct Holder : engine::Component {
  float value = 0;
};

// Starts a tween from its own per-frame hook, once, on the frame given.
struct Starter : engine::Component {
  std::uint64_t onFrame = 1;
  float* target = nullptr;
  void OnUpdate() override {
    // The exact comparison makes this start one tween at most: each later frame has a different
    // count.
    if (world().time().frameCount != onFrame) return;
    // The callbacks capture `this` and write through `target`, so both must outlive the tween, and
    // `target` must be set before the chosen frame.
    world()
        .System<Tweens>()
        .Float([this] { return *target; }, [this](float v) { *target = v; }, 1, 1)
        .SetEase(Ease::Linear);
  }
};

TEST(TweenEase, CurvesHitTheirEndsAndMidpoints) {
  struct Case {
    Ease ease;
    float mid;
  };
  // At half time the quadratic curve gives 1 - 0.5 * 0.5 = 0.75 and the exponential one 1 - 2^-5 =
  // 0.96875.
  for (const Case& c : {Case{Ease::Linear, 0.5f}, Case{Ease::OutQuad, 0.75f}, Case{Ease::OutExpo, 0.96875f}}) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_EQ(engine::Evaluate(c.ease, 0), 0);
    // Exact, although the bare exponential formula gives only 1 - 2^-10 at the end, so the end has
    // to be treated apart.
    EXPECT_EQ(engine::Evaluate(c.ease, 1), 1);
    EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.mid, 1e-6);
    EXPECT_EQ(engine::Evaluate(c.ease, -1), 0);
    EXPECT_EQ(engine::Evaluate(c.ease, 2), 1);
    // NaN fails every ordered comparison, so clamping has to be written in a way that still turns
    // it into 0.
    EXPECT_EQ(engine::Evaluate(c.ease, NAN), 0);
  }
}

TEST(TweenFloat, ReachesEndValueExactlyAtItsDurationAndCompletesOnce) {
  struct Case {
    Ease ease;
    float from, to, duration;
  };
  // Fractions such as 0.1 and 0.3 have no exact float form, so start plus difference could miss
  // the end by a rounding step. The last case has equal ends and must still last its full time.
  const Case cases[] = {{Ease::Linear, 2, 7, 0.5f},
                        {Ease::OutQuad, 0.1f, 0.3f, 1},
                        {Ease::OutExpo, -3, 0.7f, 10},
                        {Ease::OutQuad, 5, 5, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to) + " over " + std::to_string(c.duration));
    engine::World w;
    float v = c.from;
    int done = 0;
    w.System<Tweens>()
        .Float([&] { return v; }, [&](float x) { v = x; }, c.to, c.duration)
        .SetEase(c.ease)
        .OnComplete([&] {
          ++done;
          EXPECT_EQ(v, c.to) << "the end value is written before completion";
        });
    // Rounded instead of truncated, so a product just below a whole number does not lose a frame;
    // 0.25 s gives 15.
    const int frames = static_cast<int>(std::lround(c.duration * 60));
    Frames(w, frames - 1);
    EXPECT_EQ(done, 0);
    // With equal ends the value matches the target from the start, so only `done` can show that
    // the tween has not finished early.
    if (c.from != c.to) {
      EXPECT_NE(v, c.to);
    }
    Frames(w, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, c.to);
    // A marker value: any write after completion would replace it.
    v = 123;
    Frames(w, 30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, 123) << "a completed tween writes no more";
    EXPECT_EQ(w.System<Tweens>().activeCount(), 0u);
  }
}

TEST(TweenFloat, MidpointFollowsTheEase) {
  struct Case {
    // When false, SetEase is not called and `ease` is ignored, which leaves the default curve to
    // be checked.
    bool setEase;
    Ease ease;
    float mid;
  };
  // The default ease is quadratic ease-out.
  const Case cases[] = {{false, Ease::Linear, 0.75f}, {true, Ease::Linear, 0.5f}, {true, Ease::OutExpo, 0.96875f}};
  for (const Case& c : cases) {
    engine::World w;
    float v = 0;
    TweenHandle h = w.System<Tweens>().Float([&] { return v; }, [&](float x) { v = x; }, 10, 1);
    if (c.setEase) h.SetEase(c.ease);
    // Half of the one-second duration.
    Frames(w, 30);
    EXPECT_NEAR(v, 10 * c.mid, 1e-3) << "setEase " << c.setEase << " ease " << static_cast<int>(c.ease);
  }
}

TEST(TweenFloat, StartsFromTheValueAtItsFirstStep) {
  engine::World w;
  float v = 0;
  w.System<Tweens>().Float([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetEase(Ease::Linear);
  // Starting from 4, half of the way to 10 is 4 + 6 * 0.5 = 7. A start value read at creation
  // would give 5.
  v = 4;  // changed before the first frame
  Frames(w, 30);
  EXPECT_NEAR(v, 7, 1e-3);
}

TEST(TweenCancel, StopsWhereItIsWithoutCompletion) {
  engine::World w;
  float v = 0;
  int done = 0;
  TweenHandle h =
      w.System<Tweens>().Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).OnComplete([&] { ++done; });
  Frames(w, 20);
  EXPECT_TRUE(h.Active());
  h.Cancel();
  EXPECT_FALSE(h.Active());
  const float at = v;
  EXPECT_GT(at, 0);
  // Goes past the sixtieth frame, in which the tween would have completed.
  Frames(w, 60);
  EXPECT_EQ(v, at);
  EXPECT_EQ(done, 0);
  h.Cancel();  // again: nothing
  TweenHandle empty;
  empty.Cancel();
  EXPECT_FALSE(empty.Active());
}

TEST(TweenCancel, SafeInsideCompletionAndInsideAnotherTweensStep) {
  engine::World w;
  auto& tweens = w.System<Tweens>();
  float a = 0, b = 0, c = 0;
  int doneA = 0, doneB = 0, doneC = 0;
  TweenHandle hb = tweens.Float([&] { return b; }, [&](float x) { b = x; }, 1, 1).OnComplete([&] { ++doneB; });
  TweenHandle hc = tweens.Float([&] { return c; }, [&](float x) { c = x; }, 1, 2).OnComplete([&] { ++doneC; });
  // Declared ahead of the chain because the completion captures it by reference; it is assigned
  // before any frame runs.
  TweenHandle ha;
  ha = tweens
           .Float([&] { return a; },
                  [&](float x) {
                    a = x;
                    // With the default ease, x first exceeds 0.5 in frame 9 of 30, where 1 - 0.7 *
                    // 0.7 = 0.51, so hb is cancelled well before its own end.
                    if (x > 0.5f) hb.Cancel();  // inside a step: cancels another tween
                  },
                  1, 0.5f)
           .OnComplete([&] {
             ++doneA;
             ha.Cancel();  // itself, already completing
             hc.Cancel();  // another one, inside completion
             // Started here: waits for the next frame.
             tweens.Float([&] { return c; }, [&](float x) { c = x; }, -1, 0.1f);
           });
  // Runs a's whole 0.5 s and then reads c, which by then holds the last value hc wrote. The new
  // tween heads from there to -1, so its first step must lower c.
  const float cBefore = [&] {
    Frames(w, 30);
    return c;
  }();
  EXPECT_EQ(doneA, 1);
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(hb.Active());
  EXPECT_FALSE(hc.Active());
  const float bAt = b;
  Frames(w, 1);
  EXPECT_LT(c, cBefore) << "the tween made in the completion runs from the next frame";
  // Long enough for hb and hc to have completed had they not been cancelled, and for the new 0.1 s
  // tween to finish.
  Frames(w, 120);
  EXPECT_EQ(doneB, 0);
  EXPECT_EQ(doneC, 0);
  EXPECT_EQ(b, bAt);
  EXPECT_EQ(c, -1);
}

TEST(TweenFloat, SeveralTweensOnOneValueAllRunAndWrite) {
  engine::World w;
  float v = 0;
  int done = 0;
  auto& tweens = w.System<Tweens>();
  tweens.Float([&] { return v; }, [&](float x) { v = x; }, 10, 1).OnComplete([&] { ++done; });
  tweens.Float([&] { return v; }, [&](float x) { v = x; }, -10, 0.5f).OnComplete([&] { ++done; });
  Frames(w, 30);
  EXPECT_EQ(v, -10) << "the later tween writes last";
  EXPECT_EQ(done, 1);
  // The first tween is now alone at 31/60 of its time and writes about 7.7. It computes from its
  // stored start value, so the -10 left by the other tween does not disturb it.
  Frames(w, 1);
  EXPECT_GT(v, 0) << "the first tween goes on writing its own curve";
  Frames(w, 29);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(done, 2);
}

TEST(TweenMove, LocalPositionWholeAndPerAxis) {
  engine::World w;
  auto& parent = w.CreateObject("parent");
  // The offset makes local and world positions differ, so a move in world space would miss the
  // expected values.
  parent.transform().SetLocalPosition({100, 100, 0});
  auto& a = w.CreateObject("a", &parent);
  auto& b = w.CreateObject("b", &parent);
  a.transform().SetLocalPosition({1, 2, 3});
  b.transform().SetLocalPosition({1, 2, 3});
  auto& tweens = w.System<Tweens>();
  int done = 0;
  tweens.LocalMove(a.transform(), {0.1f, 13.7f, 0}, 10).SetEase(Ease::OutExpo).OnComplete([&] { ++done; });
  // Two tweens share b's transform, so each must write only its own axis: writing back a whole
  // stored position would undo the other's progress and disturb z.
  tweens.LocalMoveX(b.transform(), -4.3f, 0.5f);
  tweens.LocalMoveY(b.transform(), 7.9f, 1);
  Frames(w, 30);
  EXPECT_EQ(b.transform().localPosition().x, -4.3f);
  EXPECT_EQ(b.transform().localPosition().z, 3);
  Frames(w, 30);
  EXPECT_EQ(b.transform().localPosition(), (Vec3{-4.3f, 7.9f, 3}));
  EXPECT_EQ(done, 0);
  // Brings the total to 600 frames, the 10 s of the whole-position move.
  Frames(w, 540);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(a.transform().localPosition(), (Vec3{0.1f, 13.7f, 0}));
}

TEST(TweenBinding, TargetGoneStopsSilently) {
  enum class Gone { Object, Parent, BoundComponent, BoundObject };
  for (Gone gone : {Gone::Object, Gone::Parent, Gone::BoundComponent, Gone::BoundObject}) {
    SCOPED_TRACE(static_cast<int>(gone));
    engine::LogCapture log;
    engine::World w;
    auto& parent = w.CreateObject("parent");
    auto& o = w.CreateObject("o", &parent);
    auto& holder = o.AddComponent<Holder>();
    auto& other = w.CreateObject("other");
    auto& tweens = w.System<Tweens>();
    int done = 0;
    TweenHandle move = tweens.LocalMove(o.transform(), {5, 5, 0}, 1).OnComplete([&] { ++done; });
    // A raw pointer that the setter uses unchecked: only the binding passed below stops the tween
    // once the component is gone.
    Holder* h = &holder;
    TweenHandle value =
        tweens.Float([h] { return h->value; }, [h](float x) { h->value = x; }, 1, 1, holder.ref()).OnComplete([&] {
          ++done;
        });
    // Binds the value tween to an object it never writes to, so it has to stop for the binding
    // alone.
    if (gone == Gone::BoundObject) value.BindTo(other.ref());
    Frames(w, 20);
    switch (gone) {
      case Gone::Object: w.Destroy(o); break;
      case Gone::Parent: w.Destroy(parent); break;
      case Gone::BoundComponent: w.Destroy(holder); break;
      case Gone::BoundObject: w.Destroy(other); break;
    }
    // Both tweens would end within these frames if left running. The value tween must never
    // complete, so `done` reaches 1 just where o itself survives and the move can finish.
    Frames(w, 120);
    EXPECT_EQ(done, gone == Gone::BoundComponent || gone == Gone::BoundObject ? 1 : 0)
        << "the move survives only there";
    EXPECT_FALSE(value.Active());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    (void)move;
  }
}

TEST(TweenBinding, DestroyedInTheSameFrameGetsNoFurtherStep) {
  engine::World w;
  auto& o = w.CreateObject("o");
  int steps = 0;
  w.System<Tweens>().Float([] { return 0.0f; }, [&](float) { ++steps; }, 1, 1).BindTo(o.ref());
  Frames(w, 5);
  EXPECT_EQ(steps, 5);
  w.Destroy(o);  // pending until the end of the next frame
  Frames(w, 1);
  // The object still exists during that frame, so the binding has to treat an object awaiting
  // destruction as already gone.
  EXPECT_EQ(steps, 5);
}

TEST(TweenTime, TimeScaleSlowsTweens) {
  engine::World w;
  w.time().timeScale = 0.1f;
  float v = 0;
  int done = 0;
  w.System<Tweens>().Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear).OnComplete([&] {
    ++done;
  });
  Frames(w, 60);  // one real second: a tenth of the tween
  EXPECT_NEAR(v, 0.1f, 1e-4);
  EXPECT_EQ(done, 0);
  // The 600th frame: each one advances the tween by 0.1 / 60 s, and its duration is 1 s.
  Frames(w, 539);
  EXPECT_EQ(done, 0);
  Frames(w, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(v, 1);
}

TEST(TweenTime, StartedDuringTheUpdateWaitsForTheNextFrame) {
  engine::World w;
  float v = 0;
  auto& s = w.CreateObject("s").AddComponent<Starter>();
  s.target = &v;
  Frames(w, 1);  // frame 1: the tween is made in the per-frame hook
  EXPECT_EQ(v, 0);
  EXPECT_EQ(w.System<Tweens>().activeCount(), 1u);
  Frames(w, 1);
  // One linear step. Had the tween also advanced in the frame that created it, this would read
  // 2/60.
  EXPECT_NEAR(v, 1.0f / 60, 1e-6);
}

TEST(TweenErrors, ThrowingCallbacksAreLoggedAndStopTheirTween) {
  engine::LogCapture log;
  engine::World w;
  int steps = 0;
  TweenHandle h = w.System<Tweens>().Float([] { return 0.0f; },
                                           [&](float) {
                                             ++steps;
                                             throw std::runtime_error("boom");
                                           },
                                           1, 1);
  // Ends in the sixth frame, so its completion throws within the ten frames run below.
  w.System<Tweens>().Float([] { return 0.0f; }, [](float) {}, 1, 0.1f).OnComplete([] {
    throw std::runtime_error("late");
  });
  Frames(w, 10);
  // The setter throws on its first call and is not called again, so the error is logged once
  // rather than in each frame.
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(h.Active());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "boom"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "late"), 1u);
  EXPECT_EQ(w.System<Tweens>().spareCount(), 2u) << "stopped by an exception, their records wait for reuse";
  float v = 0;
  // Started while both records left by the exceptions are spare; it must run to its end like any
  // other tween.
  w.System<Tweens>().Float([&] { return v; }, [&](float x) { v = x; }, 1, 0.1f);
  Frames(w, 10);
  EXPECT_EQ(v, 1);
}

TEST(TweenReuse, AnEndedTweensRecordServesTheNextOneAndItsOldHandleStaysInert) {
  engine::World w;
  Tweens& tweens = w.System<Tweens>();
  engine::SceneObject& o = w.CreateObject("Moved");
  int firstDone = 0, secondDone = 0, staleDone = 0;
  TweenHandle first = tweens.LocalMove(o.transform(), {2, 3, 0}, 0.1f).OnComplete([&] { ++firstDone; });
  Frames(w, 10);
  ASSERT_EQ(firstDone, 1);
  EXPECT_EQ(tweens.spareCount(), 1u);

  float v = 0;
  TweenHandle second =
      tweens.Float([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f).OnComplete([&] { ++secondDone; });
  EXPECT_EQ(tweens.spareCount(), 0u) << "the move's record is taken again";
  first.Cancel();
  // The old handle's record now belongs to `second`. Unless the handle can tell the two uses
  // apart, these calls would stop the new tween or replace its completion.
  first.SetEase(Ease::Linear).OnComplete([&] { ++staleDone; });
  EXPECT_FALSE(first.Active());
  EXPECT_TRUE(second.Active());
  Frames(w, 40);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(staleDone, 0);
  EXPECT_EQ(o.transform().localPosition(), (Vec3{2, 3, 0})) << "the float tween no longer moves the object";
  EXPECT_EQ(tweens.activeCount(), 0u);
}

// Releases at the end of the tween's last step; may start a tween then.
struct Released {
  Released(Tweens* t, float* started, int* count) : tweens(t), startedValue(started), releases(count) {}
  // A copy would run the destructor a second time and spoil the release count.
  Released(const Released&) = delete;
  Tweens* tweens;
  float* startedValue;
  int* releases;
  ~Released() {
    ++*releases;
    // Runs while the tweens are dropping callbacks, so starting a tween must be possible at that
    // point. The setter captures the pointer by value because this object is about to disappear.
    if (startedValue) tweens->Float([] { return 0.0f; }, [v = startedValue](float x) { *v = x; }, 1, 0);
  }
};

TEST(TweenReuse, CallbacksAreReleasedAtTheEndOfTheStepTheirTweenEndsIn) {
  engine::World w;
  Tweens& tweens = w.System<Tweens>();
  int releases = 0;
  float started = 0;
  auto keep = std::make_shared<Released>(&tweens, &started, &releases);
  // Lasts two frames, so it ends in the same step that clears the tween cancelled after the first.
  TweenHandle done = tweens.Float([keep] { return 0.0f; }, [](float) {}, 1, 2 * kFrame);
  auto killed = std::make_shared<Released>(&tweens, nullptr, &releases);
  // Two callbacks share `killed`, so its release is counted only when both have been dropped.
  TweenHandle stopped = tweens.Float([] { return 0.0f; }, [killed](float) {}, 1, 1).OnComplete([killed] {});
  // Leaves the callbacks as the only owners, which ties the destructors to the moment the tweens
  // let go.
  keep.reset();
  killed.reset();
  Frames(w, 1);
  stopped.Cancel();
  EXPECT_EQ(releases, 0) << "a cancelled tween keeps its callbacks until the tweens' next step";
  Frames(w, 1);
  EXPECT_FALSE(done.Active());
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(tweens.activeCount(), 1u) << "the tween a release started";
  EXPECT_EQ(started, 0);
  // A tween of zero duration writes its end value in its first step, one frame after it was
  // started.
  Frames(w, 1);
  EXPECT_EQ(started, 1);
}

TEST(TweenHandleLife, HandleOutlivingItsWorldDoesNothing) {
  TweenHandle h;
  {
    engine::World w;
    h = w.System<Tweens>().Float([] { return 0.0f; }, [](float) {}, 1, 1);
    EXPECT_TRUE(h.Active());
  }
  EXPECT_FALSE(h.Active());
  h.Cancel();
  // Chaining must work on a dead handle too: SetEase has to return something OnComplete can be
  // called on.
  h.SetEase(Ease::Linear).OnComplete([] {});
}

}  // namespace
